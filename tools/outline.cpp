#include "tools/outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int ViewCount = 32;
// The programs draw a model's farthest vertex 180 units from its centre, at about half that on
// the screen in the first frames: the size of a view.
constexpr int Side = 180;

// The two axes of a view's picture and the direction it looks along.
struct ViewAxes {
  Vector across, up;
};

// The views' directions on a Fibonacci spiral: evenly spread over the sphere.
std::array<ViewAxes, ViewCount> Views() {
  std::array<ViewAxes, ViewCount> views{};
  const double turn = std::numbers::pi * (3 - std::sqrt(5.0));
  for (int k = 0; k < ViewCount; ++k) {
    const double z = 1 - 2 * (k + 0.5) / ViewCount, ring = std::sqrt(1 - z * z);
    const Vector look = {ring * std::cos(turn * k), ring * std::sin(turn * k), z};
    const Vector side =
        std::abs(look.z) < 0.9 ? Vector{-look.y, look.x, 0} : Vector{0, -look.z, look.y};
    const double length = std::hypot(side.x, side.y, side.z);
    const Vector across = {side.x / length, side.y / length, side.z / length};
    views[k] = {across, CrossOf(look, across)};
  }
  return views;
}

using Point = std::array<double, 2>;

double Turn(const Point& o, const Point& a, const Point& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Marks the pixels of one view whose centres lie inside the triangle.
void Fill(const Point& a, const Point& b, const Point& c, std::vector<bool>::iterator view) {
  const double area = Turn(a, b, c);
  if (area == 0) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a[0], b[0], c[0]}))));
  const int x1 = std::min(Side - 1, static_cast<int>(std::ceil(std::max({a[0], b[0], c[0]}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a[1], b[1], c[1]}))));
  const int y1 = std::min(Side - 1, static_cast<int>(std::ceil(std::max({a[1], b[1], c[1]}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Point p = {x + 0.5, y + 0.5};
      const double u = Turn(a, b, p) / area, v = Turn(b, c, p) / area, w = Turn(c, a, p) / area;
      if (u >= 0 && v >= 0 && w >= 0) view[y * Side + x] = true;
    }
  }
}

}  // namespace

OutlineFrame FrameAround(const std::vector<MeshPart>& parts) {
  Position low = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const MeshPart& part : parts) {
    for (const Position& p : part.vertices) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
  }
  const Position centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  double radius = 0;
  for (const MeshPart& part : parts) {
    for (const Position& p : part.vertices) {
      radius = std::max(radius, std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z));
    }
  }
  return {centre, radius > 0 ? radius : 1};
}

Outline OutlineOf(const std::vector<MeshPart>& parts, const OutlineFrame& frame) {
  Outline outline{std::vector<bool>(static_cast<size_t>(ViewCount * Side * Side), false)};
  const double scale = Side / 2.0 / frame.radius;
  std::vector<Point> screen;
  const std::array<ViewAxes, ViewCount> views = Views();
  for (int k = 0; k < ViewCount; ++k) {
    const auto view = outline.pixels.begin() + static_cast<std::ptrdiff_t>(k) * Side * Side;
    for (const MeshPart& part : parts) {
      screen.clear();
      for (const Position& p : part.vertices) {
        const Vector d = Minus(p, frame.centre);
        screen.push_back({DotOf(d, views[k].across) * scale + Side / 2.0,
                          DotOf(d, views[k].up) * scale + Side / 2.0});
      }
      for (size_t t = 0; t < part.indices.size(); t += 3) {
        Fill(screen[part.indices[t]], screen[part.indices[t + 1]], screen[part.indices[t + 2]],
             view);
      }
    }
  }
  return outline;
}

double Agreement(const Outline& a, const Outline& b) {
  double sum = 0;
  constexpr size_t ViewPixels = static_cast<size_t>(Side) * Side;
  for (size_t start = 0; start < a.pixels.size(); start += ViewPixels) {
    size_t both = 0, either = 0;
    for (size_t i = start; i < start + ViewPixels; ++i) {
      both += a.pixels[i] && b.pixels[i] ? 1 : 0;
      either += a.pixels[i] || b.pixels[i] ? 1 : 0;
    }
    sum += either == 0 ? 1 : static_cast<double>(both) / static_cast<double>(either);
  }
  return sum / ViewCount;
}
