// The screens as pictures on a canvas of 32-bit pixels, as the back ends that scale them
// themselves draw them: the picture's 4:3 area, the first window's size, the one scaling rule
// (nearest neighbour where a picture is enlarged, area averaging where it is shrunk), and the
// columns of each screen row that changed, so that only those are drawn again. No host library:
// tried without a display.
#pragma once

#include <cstdint>

#include "pc/picture_rect.h"
#include "pc/screen.h"

// The largest 4:3 area of an output, centred: the 320x200 picture with pixels 1.2 times taller
// than wide, the rest black.
PictureRect PictureArea(int outputWidth, int outputHeight);

// Where the window first opens on a screen whose usable area (without panels and docks) is
// `usable`, centred on it: the largest whole multiple of 320x240 within 80 % of it, unless that
// is narrower than `leastWidth` (the widest screen's own width, which the picture must reach so
// as to shrink neither); then the 4:3 area that wide, or where even that does not fit, the
// largest 4:3 area that does, at least 320x240.
PictureRect FirstWindowArea(const PictureRect& usable, int leastWidth);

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

// The one scaling rule, along one side of a picture: `sourceSize` pixels shown as `size`. Where
// the side is enlarged (or kept), each output pixel is the source pixel under its centre
// (nearest neighbour); where it is shrunk, each is the average of the source pixels its area
// covers, each weighted by how much of it lies there (area averaging), so that no column or row
// of the source is lost, however thin. The weights of one output pixel add up to `sourceSize`.
struct ScaleSide {
  int sourceSize;
  int size;

  // The source pixels output pixel `i` is made from.
  PictureSpan Sources(int i) const;
  // The weight in output pixel `i` of source pixel `source`, one of its Sources.
  int Weight(int i, int source) const;
  // The output pixels made from any of the source pixels `sources`.
  PictureSpan Outputs(PictureSpan sources) const;
};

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

// Draws the rows `rows` of `target` from the whole of `source` scaled to the target's size by
// the rule above, each side by its own; pixels of four 8-bit channels, each channel averaged on
// its own, so any such pixel format will do.
void ScalePicture(const Canvas& source, const Canvas& target, PictureSpan rows);
