#include "desktop/picture.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pc/screen.h"

namespace {

// A screen pixel in units of the 4:3 picture: 5 across, 6 down.
constexpr double UnitsAcross = 5.0;
constexpr double UnitsDown = 6.0;
constexpr double MarginShare = 1.0 / 16;  // of the square's side, on each side of the drawing

struct Box {
  int left = ScreenWidth;  // first column and row drawn, and one past the last
  int top = ScreenHeight;
  int right = 0;
  int bottom = 0;
};

Box DrawnBox(const uint8_t* screen) {
  Box box;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (screen[y * ScreenWidth + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  if (box.left >= box.right) return {0, 0, ScreenWidth, ScreenHeight};
  return box;
}

// One axis of the resampling: output pixel i covers [start + i * step, start + (i + 1) * step)
// in units, source pixel j covers [j * unit, (j + 1) * unit); each output pixel takes the
// sources it overlaps, weighted by the overlap's share of its own extent.
struct Axis {
  double start;
  double step;
  double unit;
  int sourceCount;
};

template <typename Take>
void ForEachSource(const Axis& axis, int i, Take take) {
  const double from = axis.start + i * axis.step;
  const double to = from + axis.step;
  const int first = std::max(0, static_cast<int>(from / axis.unit));
  const int last = std::min(axis.sourceCount - 1, static_cast<int>(to / axis.unit));
  for (int j = first; j <= last; ++j) {
    const double overlap = std::min(to, (j + 1) * axis.unit) - std::max(from, j * axis.unit);
    if (overlap > 0) take(j, overlap / axis.step);
  }
}

// Red, green and blue weighted by the share of the area drawn, and that share.
using Colour = std::array<double, 4>;
constexpr int Coverage = 3;

// The side of the square around the drawing, in units, its margin included.
double SquareSide(const Box& box) {
  const double width = (box.right - box.left) * UnitsAcross;
  const double height = (box.bottom - box.top) * UnitsDown;
  return std::max(width, height) / (1 - 2 * MarginShare);
}

}  // namespace

RgbaPicture SquareAroundDrawing(const uint8_t* screen, const uint8_t* dac, int size) {
  const Box box = DrawnBox(screen);
  const double side = SquareSide(box);
  const double step = side / size;
  const Axis across{(box.left + box.right) * UnitsAcross / 2 - side / 2, step, UnitsAcross,
                    ScreenWidth};
  const Axis down{(box.top + box.bottom) * UnitsDown / 2 - side / 2, step, UnitsDown, ScreenHeight};

  Colour colours[DacEntries] = {};  // the background's covers nothing
  for (int i = 1; i < DacEntries; ++i) {
    for (int c = 0; c < 3; ++c) colours[i][c] = PcDacLevelTo8Bit(dac[3 * i + c]);
    colours[i][Coverage] = 1;
  }
  // Across first, every screen row into `size` columns; then down.
  std::vector<Colour> rows(static_cast<size_t>(ScreenHeight) * size, Colour{});
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int i = 0; i < size; ++i) {
      Colour& sum = rows[y * size + i];
      ForEachSource(across, i, [&](int x, double weight) {
        const Colour& colour = colours[screen[y * ScreenWidth + x]];
        for (int c = 0; c < 4; ++c) sum[c] += weight * colour[c];
      });
    }
  }
  RgbaPicture picture{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
  for (int i = 0; i < size; ++i) {
    for (int column = 0; column < size; ++column) {
      Colour sum{};
      ForEachSource(down, i, [&](int y, double weight) {
        for (int c = 0; c < 4; ++c) sum[c] += weight * rows[y * size + column][c];
      });
      uint8_t* pixel = &picture.pixels[(static_cast<size_t>(i) * size + column) * 4];
      const double covered = sum[Coverage];
      for (int c = 0; c < 3; ++c) {
        const double level = covered > 0 ? sum[c] / covered : 0;
        pixel[c] = static_cast<uint8_t>(std::min(255.0, level + 0.5));
      }
      pixel[3] = static_cast<uint8_t>(std::min(255.0, covered * 255 + 0.5));
    }
  }
  return picture;
}

double DrawingShareOfSquare(const uint8_t* screen) {
  const Box box = DrawnBox(screen);
  int drawn = 0;
  for (int i = 0; i < SurfaceSize; ++i) drawn += screen[i] != 0 ? 1 : 0;
  const double inner = SquareSide(box) * (1 - 2 * MarginShare);
  return drawn * UnitsAcross * UnitsDown / (inner * inner);
}

std::string SvgAroundDrawing(const uint8_t* screen, const uint8_t* dac) {
  const Box box = DrawnBox(screen);
  const double side = SquareSide(box);
  char text[160];
  std::snprintf(text, sizeof text,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%g %g %g %g\" "
                "shape-rendering=\"crispEdges\">\n",
                (box.left + box.right) * UnitsAcross / 2 - side / 2,
                (box.top + box.bottom) * UnitsDown / 2 - side / 2, side, side);
  std::string svg = text;
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* row = screen + y * ScreenWidth;
    for (int x = box.left; x < box.right;) {
      int end = x + 1;
      while (end < box.right && row[end] == row[x]) ++end;
      if (row[x] != 0) {
        const uint8_t* rgb = dac + 3 * row[x];
        std::snprintf(text, sizeof text,
                      "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" "
                      "fill=\"#%02x%02x%02x\"/>\n",
                      x * UnitsAcross, y * UnitsDown, (end - x) * UnitsAcross, UnitsDown,
                      PcDacLevelTo8Bit(rgb[0]), PcDacLevelTo8Bit(rgb[1]), PcDacLevelTo8Bit(rgb[2]));
        svg += text;
      }
      x = end;
    }
  }
  return svg + "</svg>\n";
}
