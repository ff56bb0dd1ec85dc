// Drawing primitives on a 320x200 surface: a pixel, a span excluding its right end, and a line
// including both ends. Pixels and spans off the surface are not drawn.
#pragma once

#include <cstdint>

#include "gfx13/display.h"

void PutPixel(int16_t x, int16_t y, uint8_t color, BufferSegment surface);
void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t color, BufferSegment surface);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color, BufferSegment surface);
