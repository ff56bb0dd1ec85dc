// A picture of 8-bit red, green, blue and alpha pixels, row by row, and the square view of the
// mode 13h screen that the desktop's icons and thumbnails show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width x height x 4 bytes
};

// The part of a 320x200 screen that holds anything but colour 0, the background, centred with a
// margin in a square of `size` x `size` pixels, as the screen is shown at 4:3 (its pixels 5 wide
// by 6 tall): each pixel is the average of what is drawn in the area of the screen it covers,
// and as opaque as the share of that area drawn, the background transparent. A screen of
// nothing but background gives a transparent square. `dac` holds the 256 entries' red, green
// and blue levels 0-63.
RgbaPicture SquareAroundDrawing(const uint8_t* screen, const uint8_t* dac, int size);

// The same square as a scalable picture (SVG): each run of a screen row's pixels of one colour
// a rectangle in it, with the screen's own crisp edges, the background transparent.
std::string SvgAroundDrawing(const uint8_t* screen, const uint8_t* dac);

// The share of that square (the margin left out) that the drawing covers, from 0 to 1: how much
// of the picture the model's silhouette fills.
double DrawingShareOfSquare(const uint8_t* screen);
