// The text screen drawn without a window, and its font: the embedded one and fonts made here.
#include "pc/backends/text_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/backends/vga_font.h"
#include "pc/cp437.h"

namespace {

// Colour n of the canvas is n itself, so that a pixel names its colour.
const uint32_t Indexes[TextColourCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct TextPicture {
  uint8_t cells[TextScreenBytes] = {};
  std::vector<uint32_t> pixels;
  int width = TextPictureWidth;
  int height = TextPictureHeight;

  TextPicture() {
    for (int i = 0; i < TextScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = TextAttribute;
    }
  }

  void Draw(PcCursor cursor, bool cursorShown, int first = 0, int end = TextRows) {
    pixels.assign(static_cast<size_t>(width) * height, 99);
    const Canvas canvas{reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height};
    DrawTextRows(canvas, {cells, cursor, cursorShown}, Indexes, first, end);
  }

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    cells[(row * TextColumns + column) * 2] = character;
    cells[(row * TextColumns + column) * 2 + 1] = attribute;
  }
};

// The cell's dots as the glyph and the ninth column say, in the attribute's two colours.
void ExpectCell(const TextPicture& picture, int column, int row, const Glyph& glyph,
                bool ninthRepeatsEighth, uint32_t foreground, uint32_t background) {
  for (int line = 0; line < TextCellHeight; ++line) {
    for (int dot = 0; dot < TextCellWidth; ++dot) {
      const int bit = dot < GlyphWidth ? dot : (ninthRepeatsEighth ? GlyphWidth - 1 : -1);
      const bool on = bit >= 0 && (glyph.rows[line] & (0x80 >> bit)) != 0;
      ASSERT_EQ(picture.At(column * TextCellWidth + dot, row * TextCellHeight + line),
                on ? foreground : background)
          << "cell " << column << "," << row << " line " << line << " dot " << dot;
    }
  }
}

TEST(TextPictureTest, CellsShowTheirGlyphsInTheirColoursAndLineDrawingFillsTheNinthColumn) {
  TextPicture picture;
  picture.Put(0, 0, 'A', 0x07);
  picture.Put(1, 0, 0xA2, 0x1E);    // ó, yellow on blue
  picture.Put(79, 24, 0xC4, 0x07);  // ─ reaches the next cell
  picture.Put(2, 3, 0xB0, 0xF7);  // ░: blinking and bright background bits shown as grey on grey
  picture.Draw({40, 10}, false);
  ExpectCell(picture, 0, 0, TextGlyph('A'), false, 7, 0);
  ExpectCell(picture, 1, 0, TextGlyph(0xA2), false, 14, 1);
  ExpectCell(picture, 79, 24, TextGlyph(0xC4), true, 7, 0);
  ExpectCell(picture, 2, 3, TextGlyph(0xB0), false, 7, 7);
  ExpectCell(picture, 40, 10, TextGlyph(' '), false, 7, 0);  // no cursor while hidden
}

TEST(TextPictureTest, TheCursorIsLines13And14OfItsCellWhenShown) {
  TextPicture picture;
  picture.Put(5, 2, 'x', 0x0C);
  picture.Draw({5, 2}, true);
  Glyph withCursor = TextGlyph('x');
  withCursor.rows[13] = 0xFF;
  withCursor.rows[14] = 0xFF;
  for (int line = 0; line < TextCellHeight; ++line) {
    const bool cursorLine = line == 13 || line == 14;
    EXPECT_EQ(picture.At(5 * TextCellWidth + 8, 2 * TextCellHeight + line), cursorLine ? 12u : 0u)
        << line;  // the ninth column too
  }
  ExpectCell(picture, 5, 2, withCursor, true, 12, 0);
}

// Only the rows asked for are drawn; at another size each pixel is the dot under its centre.
TEST(TextPictureTest, RowsAreDrawnAtAnySizeByNearestNeighbour) {
  TextPicture picture;
  picture.Put(0, 1, 0xDB, 0x0F);  // █, the whole cell
  picture.Draw({0, 0}, false, 1, 2);
  EXPECT_EQ(picture.At(0, 0), 99u);  // row 0 not drawn
  EXPECT_EQ(picture.At(0, TextCellHeight), 15u);
  EXPECT_EQ(picture.At(TextCellWidth, TextCellHeight), 0u);
  EXPECT_EQ(picture.At(0, 2 * TextCellHeight), 99u);

  picture.width = 960;
  picture.height = 720;
  picture.Draw({0, 0}, false);
  // Cell (0, 1) covers dots 0-8 and lines 16-31: window columns 0-11, rows 29-57.
  EXPECT_EQ(picture.At(11, 29), 15u);
  EXPECT_EQ(picture.At(0, 57), 15u);
  EXPECT_EQ(picture.At(12, 40), 0u);
  EXPECT_EQ(picture.At(5, 28), 0u);
  EXPECT_EQ(picture.At(5, 58), 0u);
}

// A PSF1 font of 256 glyphs: glyph n has every row n, and the table gives each glyph the
// characters listed for it.
std::vector<uint8_t> Psf1(const std::vector<std::vector<char16_t>>& table, uint8_t mode = 0x02) {
  std::vector<uint8_t> font = {0x36, 0x04, mode, 16};
  for (int glyph = 0; glyph < 256; ++glyph)
    font.insert(font.end(), 16, static_cast<uint8_t>(glyph));
  for (size_t glyph = 0; glyph < 256; ++glyph) {
    for (const char16_t c : glyph < table.size() ? table[glyph] : std::vector<char16_t>{}) {
      font.push_back(static_cast<uint8_t>(c & 0xFF));
      font.push_back(static_cast<uint8_t>(c >> 8));
    }
    font.push_back(0xFF);
    font.push_back(0xFF);
  }
  return font;
}

uint8_t FirstRow(const GlyphSet& set, uint8_t byte) {
  return set.glyphs[byte].rows[0];
}

TEST(TextShownTest, TellsTheRowsThatChangedAndWhereTheCursorWasAndIs) {
  TextPicture screen;
  TextShown shown;
  struct Step {
    const char* what;
    int column, row;
    bool cursorShown;
    int putRow;  // a row whose first cell is written before the step, or -1
    bool forget;
    PictureSpan rows;
  };
  const Step steps[] = {
      {"the first screen", 0, 2, true, -1, false, {0, TextRows}},
      {"the same screen", 0, 2, true, -1, false, {0, 0}},
      {"a cell of row 5", 0, 2, true, 5, false, {5, 6}},
      {"the cursor moved along its row", 4, 2, true, -1, false, {2, 3}},
      {"the cursor moved down", 4, 7, true, -1, false, {2, 8}},
      {"the cursor's blink", 4, 7, false, -1, false, {7, 8}},
      {"a cell of the last row", 4, 7, false, TextRows - 1, false, {TextRows - 1, TextRows}},
      {"after graphics", 4, 7, false, -1, true, {0, TextRows}},
  };
  for (const Step& step : steps) {
    if (step.putRow >= 0) screen.Put(0, step.putRow, 'x', TextAttribute);
    if (step.forget) shown.Forget();
    const PictureSpan rows = shown.Show({screen.cells, {step.column, step.row}, step.cursorShown});
    EXPECT_EQ(rows.first, step.rows.first) << step.what;
    EXPECT_EQ(rows.end, step.rows.end) << step.what;
    const PcTextFrame kept = shown.Frame();
    EXPECT_EQ(std::memcmp(kept.textMemory, screen.cells, TextScreenBytes), 0) << step.what;
    EXPECT_EQ(kept.cursor.row, step.row) << step.what;
    EXPECT_EQ(kept.cursorShown, step.cursorShown) << step.what;
  }
}

TEST(VgaFontTest, EachByteGetsTheGlyphOfItsCharacterAndTheBoxWithoutOne) {
  // Glyph 1: A; glyph 2: ó and, after FFFEh, a sequence that is no single character (ô);
  // glyph 3: ☺ (the PC's 01h); glyph 4: a second glyph for A, never taken.
  const std::vector<std::vector<char16_t>> table = {
      {}, {u'A'}, {u'ó', 0xFFFE, u'o', 0x0302, u'ô'}, {u'☺'}, {u'A'}};
  GlyphSet set;
  const std::vector<uint8_t> font = Psf1(table);
  ASSERT_TRUE(ReadPsf1Font(font.data(), font.size(), set));
  EXPECT_EQ(FirstRow(set, 'A'), 1);
  EXPECT_EQ(FirstRow(set, 0xA2), 2);
  EXPECT_EQ(FirstRow(set, 0x01), 3);
  const uint8_t box = set.glyphs['B'].rows[2];
  EXPECT_EQ(box, 0x7E);  // B is in no glyph's list: the box
  EXPECT_EQ(set.glyphs[0x93].rows[2], box) << "ô only in a sequence";
}

TEST(VgaFontTest, DataThatIsNoPsf1FontWithATableGivesBoxesOnly) {
  const std::vector<std::vector<char16_t>> table = {{}, {u'A'}};
  const std::vector<uint8_t> whole = Psf1(table);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  } const cases[] = {
      {"empty", {}},
      {"PSF2", {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0}},
      {"no table", Psf1(table, 0x00)},
      {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 2000)},
  };
  for (const Case& c : cases) {
    GlyphSet set;
    EXPECT_FALSE(ReadPsf1Font(c.data.data(), c.data.size(), set)) << c.name;
    EXPECT_EQ(set.glyphs['A'].rows[2], 0x7E) << c.name;
  }
}

// The embedded font has a glyph for every byte but those it lacks, which are boxes: most of the
// symbols the PC shows for control bytes (which the console acts on, or shows in caret notation,
// so they never reach the screen), ⌂, ▓ and the half blocks.
TEST(VgaFontTest, TheEmbeddedFontLacksOnlySomeControlSymbolsAndFourBlocks) {
  const Glyph& box = TextGlyph(0xB2);
  const auto isBox = [&box](uint8_t byte) {
    return std::equal(std::begin(box.rows), std::end(box.rows), std::begin(TextGlyph(byte).rows));
  };
  std::vector<int> boxes;
  for (int byte = 0; byte < 256; ++byte) {
    if (isBox(static_cast<uint8_t>(byte))) boxes.push_back(byte);
  }
  EXPECT_EQ(boxes, (std::vector<int>{0x01, 0x02, 0x03, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0B,
                                     0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x16, 0x17,
                                     0x1C, 0x1D, 0x7F, 0xB2, 0xDC, 0xDD, 0xDE, 0xDF}));
  EXPECT_EQ(TextGlyph(0xDB).rows[0], 0xFF);  // █
  EXPECT_EQ(TextGlyph(' ').rows[8], 0x00);
}

}  // namespace
