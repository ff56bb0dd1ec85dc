// Pixel, span and line on a 320x200 surface. Coordinates are 16-bit; anything off the surface
// is simply not drawn, so no call ever writes outside the surface's 64000 bytes.
#include "gfx13/primitives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool OnSurface(int16_t x, int16_t y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

int16_t Sign(int16_t value) {
  return static_cast<int16_t>((value > 0) - (value < 0));
}

}  // namespace

void PutPixel(int16_t x, int16_t y, uint8_t color, BufferSegment surface) {
  if (!OnSurface(x, y)) return;
  SurfacePointer(surface)[RowOffset[y] + x] = color;
}

// Every byte of a span is the colour, so one memset stores the same bytes as a byte store
// followed by 16-bit word stores.
void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t color, BufferSegment surface) {
  if (y < 0 || y >= ScreenHeight) return;
  const int first = std::max<int>(x1, 0);
  const int end = std::min<int>(x2, ScreenWidth);
  if (first >= end) return;
  std::memset(SurfacePointer(surface) + RowOffset[y] + first, color, end - first);
}

// One error term along the major axis: e starts at m div 2, gains n per pixel and takes the
// diagonal step when it reaches m. The point moves in 16-bit arithmetic, as the differences do.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color,
              BufferSegment surface) {
  const auto dx = static_cast<int16_t>(x2 - x1);
  const auto dy = static_cast<int16_t>(y2 - y1);
  const int16_t diagonalX = Sign(dx);
  const int16_t diagonalY = Sign(dy);
  const bool xMajor = std::abs(dx) > std::abs(dy);
  const int16_t straightX = xMajor ? diagonalX : int16_t{0};
  const int16_t straightY = xMajor ? int16_t{0} : diagonalY;
  const int m = xMajor ? std::abs(dx) : std::abs(dy);
  const int n = xMajor ? std::abs(dy) : std::abs(dx);

  int e = m >> 1;
  int16_t x = x1;
  int16_t y = y1;
  for (int pixel = 0; pixel <= m; ++pixel) {
    PutPixel(x, y, color, surface);
    e += n;
    if (e >= m) {
      e -= m;
      x = static_cast<int16_t>(x + diagonalX);
      y = static_cast<int16_t>(y + diagonalY);
    } else {
      x = static_cast<int16_t>(x + straightX);
      y = static_cast<int16_t>(y + straightY);
    }
  }
}
