/*
 * Draws the text screen by working backwards from each canvas pixel to a dot, its cell, and then
 * the cell's character and attribute. TextShown keeps a copy of the last screen and reduces a new
 * one to a single span of rows, which DrawTextRows can take as its limits. Drawing itself keeps no
 * state.
 */
#include "pc/backends/text_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/backends/vga_font.h"

const TextRgb TextColours[TextColourCount] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

constexpr int CursorFirstLine = 13;
constexpr int CursorLastLine = 14;
constexpr uint8_t FirstLineDrawing = 0xC0;
constexpr uint8_t LastLineDrawing = 0xDF;

bool DotOn(uint8_t character, uint8_t rowBits, int dot) {
  // Dot 0 tests bit 7 and dot 7 tests bit 0; dot 8 has no bit of its own and falls through to the
  // rule below.
  if (dot < GlyphWidth) return (rowBits & (0x80 >> dot)) != 0;
  return character >= FirstLineDrawing && character <= LastLineDrawing && (rowBits & 1) != 0;
}

// One canvas row from line `line` of text row `row`.
void DrawLine(uint32_t* target, int width, const PcTextFrame& screen, const uint32_t* colours,
              int row, int line) {
  const uint8_t* cells = screen.textMemory + row * TextRowBytes;
  const bool cursorLine = screen.cursorShown && row == screen.cursor.row &&
                          line >= CursorFirstLine && line <= CursorLastLine;
  for (int x = 0; x < width; ++x) {
    // On a canvas 1440 wide, x = 30 gives 61 * 720 / 2880 = 15: column 1, dot 6 of its cell.
    const int dotColumn = NearestSource(x, width, TextPictureWidth);
    const int column = dotColumn / TextCellWidth;
    const uint8_t character = cells[column * TextCellBytes];
    const uint8_t attribute = cells[column * TextCellBytes + 1];
    const bool on = (cursorLine && column == screen.cursor.column) ||
                    DotOn(character, TextGlyph(character).rows[line], dotColumn % TextCellWidth);
    // Attribute 1Eh gives colour 14 for a dot that is on and colour 1 for one that is off.
    target[x] = colours[on ? attribute & 0x0F : (attribute >> 4) & 0x07];
  }
}

}  // namespace

void DrawTextRows(const Canvas& canvas, const PcTextFrame& screen, const uint32_t* colours,
                  int firstRow, int endRow) {
  for (int y = 0; y < canvas.height; ++y) {
    const int dotRow = NearestSource(y, canvas.height, TextPictureHeight);
    const int row = dotRow / TextCellHeight;
    // Skipped canvas rows keep their earlier pixels, so a partial draw relies on the canvas still
    // holding the last picture.
    if (row < firstRow || row >= endRow) continue;
    auto* target =
        reinterpret_cast<uint32_t*>(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch);
    DrawLine(target, canvas.width, screen, colours, row, dotRow % TextCellHeight);
  }
}

PictureSpan TextShown::Show(const PcTextFrame& frame) {
  // Starts inverted so that the first row included sets both ends. Rows between two changes count
  // as changed too: rows 2 and 20 give 2 up to 21.
  PictureSpan span{TextRows, 0};
  const auto include = [&span](int row) {
    // A cursor may stand outside the 25 rows; such a row has nothing to draw.
    if (row < 0 || row >= TextRows) return;
    span.first = std::min(span.first, row);
    span.end = std::max(span.end, row + 1);
  };
  for (int row = 0; row < TextRows; ++row) {
    const int at = row * TextRowBytes;
    if (!valid_ || std::memcmp(frame.textMemory + at, cells_ + at, TextRowBytes) != 0) {
      include(row);
    }
  }
  if (frame.cursor.column != cursor_.column || frame.cursor.row != cursor_.row ||
      frame.cursorShown != cursorShown_) {
    include(cursor_.row);
    include(frame.cursor.row);
  }
  // The copy comes after both comparisons, which need the old cells and cursor.
  std::memcpy(cells_, frame.textMemory, TextScreenBytes);
  cursor_ = frame.cursor;
  cursorShown_ = frame.cursorShown;
  valid_ = true;
  return span.Empty() ? PictureSpan{0, 0} : span;
}
