// The window's icons, square, 8-bit red, green, blue and alpha, row by row, from the smallest
// to the largest: embedded in the window module by the build, which makes them from the
// program's own picture.
#pragma once

#include <cstdint>

struct WindowIcon {
  const uint8_t* pixels;
  int side;
};

extern const WindowIcon WindowIcons[];
extern const int WindowIconCount;
