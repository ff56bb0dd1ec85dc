// Pixel, span and line on a 320x200 surface. Coordinates are 16-bit; anything off the surface
// is simply not drawn, so no call ever writes outside the surface's 64000 bytes.
#include "gfx13/primitives.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool OnSurface(int16_t x, int16_t y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

int16_t Sign(int16_t value) {
  return static_cast<int16_t>((value > 0) - (value < 0));
}

// The steps of one line: its first point, the number of pixels after it, and the two moves.
struct LineSteps {
  int16_t x;
  int16_t y;
  int m;  // major length: m + 1 pixels
  int n;  // minor length
  int16_t diagonalX, diagonalY, straightX, straightY;
};

// One error term along the major axis: e starts at m div 2, gains n per pixel and takes the
// diagonal step when it reaches m. The point moves in 16-bit arithmetic, as the differences do.
// A line whose two ends are on the surface lies wholly on it (each coordinate moves only from
// its start toward its end), so its pixels need no test and their offset moves with them; the
// other kind tests each pixel.
template <bool OnSurfaceThroughout>
void Walk(const LineSteps& line, uint8_t color, uint8_t* pixels) {
  const int diagonalOffset = line.diagonalY * ScreenWidth + line.diagonalX;
  const int straightOffset = line.straightY * ScreenWidth + line.straightX;
  int e = line.m >> 1;
  int16_t x = line.x;
  int16_t y = line.y;
  int offset = OnSurfaceThroughout ? RowOffset[y] + x : 0;
  for (int pixel = 0; pixel <= line.m; ++pixel) {
    if (OnSurfaceThroughout) {
      pixels[offset] = color;
    } else if (OnSurface(x, y)) {
      pixels[RowOffset[y] + x] = color;
    }
    // The steps come irregularly, so each is chosen by a mask rather than by a branch that
    // would be mispredicted: all ones for the diagonal step (e >= m), else zero.
    e += line.n;
    const int diagonal = ~((e - line.m) >> 31);
    e -= line.m & diagonal;
    x = static_cast<int16_t>(x + line.straightX + ((line.diagonalX - line.straightX) & diagonal));
    y = static_cast<int16_t>(y + line.straightY + ((line.diagonalY - line.straightY) & diagonal));
    offset += straightOffset + ((diagonalOffset - straightOffset) & diagonal);
  }
}

}  // namespace

void PutPixel(int16_t x, int16_t y, uint8_t color, BufferSegment surface) {
  if (!OnSurface(x, y)) return;
  SurfacePointer(surface)[RowOffset[y] + x] = color;
}

void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t color, BufferSegment surface) {
  if (y < 0 || y >= ScreenHeight) return;
  const int first = std::max<int>(x1, 0);
  const int end = std::min<int>(x2, ScreenWidth);
  if (first >= end) return;
  FillSpan(SurfacePointer(surface) + RowOffset[y], first, end, ColorBlock(color));
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color,
              BufferSegment surface) {
  const auto dx = static_cast<int16_t>(x2 - x1);
  const auto dy = static_cast<int16_t>(y2 - y1);
  const int16_t diagonalX = Sign(dx);
  const int16_t diagonalY = Sign(dy);
  const bool xMajor = std::abs(dx) > std::abs(dy);
  const LineSteps line{x1,
                       y1,
                       xMajor ? std::abs(dx) : std::abs(dy),
                       xMajor ? std::abs(dy) : std::abs(dx),
                       diagonalX,
                       diagonalY,
                       xMajor ? diagonalX : int16_t{0},
                       xMajor ? int16_t{0} : diagonalY};
  uint8_t* const pixels = SurfacePointer(surface);
  if (OnSurface(x1, y1) && OnSurface(x2, y2)) {
    Walk<true>(line, color, pixels);
  } else {
    Walk<false>(line, color, pixels);
  }
}
