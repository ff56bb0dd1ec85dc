// The screen as a picture on a larger canvas of 32-bit pixels, as the back ends that scale it
// themselves draw it: the picture's 4:3 area, nearest-neighbour scaling, and the columns of each
// screen row that changed, so that only those are drawn again. No host library: tried without a
// display.
#pragma once

#include <cstdint>

#include "pc/picture_rect.h"
#include "pc/screen.h"

// The largest 4:3 area of an output, centred: the 320x200 picture with pixels 1.2 times taller
// than wide, the rest black.
PictureRect PictureArea(int outputWidth, int outputHeight);

// Where the window first opens on a screen whose usable area (without panels and docks) is
// `usable`: the largest whole multiple of 320x240 within 80 % of it, at least 320x240, centred.
PictureRect FirstWindowArea(const PictureRect& usable);

// The screen pixel shown at position `i` of `size` positions across `screenSize`: the one under
// the position's centre.
int NearestSource(int i, int size, int screenSize);

// Per screen column, the first canvas column showing it, for a canvas `width` columns wide; the
// entry after the last column is `width`.
using ColumnStarts = int[ScreenWidth + 1];
void FitColumns(int width, ColumnStarts& starts);

// All the columns of a screen row.
inline constexpr PictureSpan WholeRow{0, ScreenWidth};

// The columns from the first to the last where a row of the screen differs from the one shown.
PictureSpan ChangedColumns(const uint8_t* shown, const uint8_t* source);

// Pixels of 32 bits to draw the picture in.
struct Canvas {
  uint8_t* pixels;  // the picture's top left pixel
  int pitch;        // bytes from one row to the next
  int width;
  int height;
};

// What a picture is drawn from: the screen, what changed in each of its rows, the canvas column
// of each screen column, and the screen's 256 colours in the canvas' pixel format.
struct PictureSource {
  const uint8_t* videoMemory;
  const PictureSpan* changed;  // ScreenHeight rows
  const int* columnStarts;     // ScreenWidth + 1 entries, fitted to the canvas' width
  const uint32_t* colours;     // DacEntries
};

// Draws the changed screen rows into the canvas, each canvas row from the nearest screen row,
// each pixel repeated across the canvas columns it covers; a row that shows the same screen row
// as the one above is a copy. Returns the canvas' rectangle that holds all that was drawn, an
// empty one when nothing was.
PictureRect DrawRows(const Canvas& canvas, const PictureSource& source);
