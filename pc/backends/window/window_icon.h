// The window's icon, square, 8-bit red, green, blue and alpha, row by row: embedded in the
// window module by the build, which makes it from the program's own picture.
#pragma once

#include <cstdint>

extern const uint8_t WindowIconPixels[];
extern const int WindowIconSide;
