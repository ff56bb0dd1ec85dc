// The text screen as a picture of 32-bit pixels, as every back end draws it (the window, the
// page of the browser edition): 80x25 cells of 9x16 dots, 720x400, drawn at any size by nearest
// neighbour. A cell shows its character's glyph (pc/backends/vga_font.h) in the attribute's
// foreground colour on its background colour; the ninth column of a cell is background, except
// for the line-drawing characters C0h-DFh, where it repeats the eighth, as on a VGA. The cursor
// is lines 13 and 14 of its cell, in the foreground colour. No host library.
#pragma once

#include <cstdint>

#include "pc/backends/scaling.h"
#include "pc/picture_rect.h"
#include "pc/text_screen.h"

inline constexpr int TextCellWidth = 9;
inline constexpr int TextCellHeight = 16;
inline constexpr int TextPictureWidth = TextColumns * TextCellWidth;
inline constexpr int TextPictureHeight = TextRows * TextCellHeight;
inline constexpr int TextColourCount = 16;

// The attributes' colours as the VGA's text mode shows them, red, green, blue 0-255: low
// nibble the foreground (0-15), bits 4-6 the background (0-7); bit 7, blinking on a VGA, is not
// shown.
struct TextRgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
extern const TextRgb TextColours[TextColourCount];

// Draws the canvas rows that show the text rows from `firstRow` up to `endRow`, each canvas
// pixel the text picture's dot under its centre; `colours` are TextColours in the canvas' pixel
// format.
void DrawTextRows(const Canvas& canvas, const PcTextFrame& screen, const uint32_t* colours,
                  int firstRow, int endRow);

// The text screen a back end's picture shows, kept to tell which rows a new one changes.
class TextShown {
 public:
  // The rows where `frame` differs from the screen shown: those whose cells changed, and, when
  // the cursor moved or blinked, the rows it left and entered; every row while the picture
  // shows no text screen. From then on the picture shows `frame`.
  PictureSpan Show(const PcTextFrame& frame);
  // The picture no longer shows the screen kept (it showed graphics, or was made anew).
  void Forget() { valid_ = false; }
  // The screen kept, to draw from.
  PcTextFrame Frame() const { return {cells_, cursor_, cursorShown_}; }

 private:
  bool valid_ = false;
  uint8_t cells_[TextScreenBytes] = {};
  PcCursor cursor_ = {};
  bool cursorShown_ = false;
};
