// Drawing primitives on a 320x200 surface: a pixel, a span excluding its right end, and a line
// including both ends. Pixels and spans off the surface are not drawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gfx13/display.h"

void PutPixel(int16_t x, int16_t y, uint8_t color, BufferSegment surface);
void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t color, BufferSegment surface);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color, BufferSegment surface);

// Sixteen pixels, the unit in which spans are stored.
using PixelBlock = uint8_t __attribute__((vector_size(16)));
inline constexpr int PixelBlockSize = sizeof(PixelBlock);

// The colour in every pixel of a block.
inline PixelBlock ColorBlock(uint8_t color) {
  return PixelBlock{} + color;
}

// Sixteen bytes 0, sixteen 255 and sixteen 0: the sixteen bytes read from 16 - s are 255 from
// byte s on, those read from 32 - e are 255 before byte e.
inline constexpr uint8_t SpanMasks[3 * PixelBlockSize] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0};

inline PixelBlock LoadBlock(const uint8_t* bytes) {
  PixelBlock block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

inline void StoreBlock(uint8_t* bytes, PixelBlock block) {
  std::memcpy(bytes, &block, sizeof block);
}

// Sets the columns first to end - 1 of a surface row to the colour, 0 <= first <= end <= 320,
// and leaves every other byte as it was. A span of at most 16 pixels, the common kind, takes no
// branch on its length: the 16 row bytes around it are read, merged with the colour under a
// mask and written back. A longer one is covered by whole blocks, the last one overlapping.
inline void FillSpan(uint8_t* row, int first, int end, PixelBlock color) {
  if (end - first <= PixelBlockSize) {
    const int window = std::min(first, ScreenWidth - PixelBlockSize);
    const PixelBlock mask = LoadBlock(SpanMasks + PixelBlockSize - (first - window)) &
                            LoadBlock(SpanMasks + 2 * PixelBlockSize - (end - window));
    const PixelBlock pixels = LoadBlock(row + window);
    StoreBlock(row + window, (pixels & ~mask) | (color & mask));
    return;
  }
  uint8_t* const bytes = row + first;
  const int count = end - first;
  for (int i = 0; i < count - PixelBlockSize; i += PixelBlockSize) StoreBlock(bytes + i, color);
  StoreBlock(bytes + count - PixelBlockSize, color);
}
