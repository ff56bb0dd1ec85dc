// Looking at a model from all round: directions spread evenly over the sphere, each with the
// axes of its picture, and the pixels a triangle covers in such a picture. The fitting's
// outlines and its search for the faces that show both look this way.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/model.h"

// Where the views look from: around `centre`, the sphere of `radius` filling each view.
struct ViewFrame {
  Position centre;
  double radius;
};

// The centre of the box around every part, and the farthest vertex from it.
ViewFrame FrameAround(const std::vector<MeshPart>& parts);

// A view's direction and the two axes of its picture, which turn with it.
struct View {
  Vector look, across, up;
};

// `count` directions on a Fibonacci spiral.
std::vector<View> SpreadViews(int count);

// A vertex in a view `side` pixels across: its place on the picture and its depth (larger is
// nearer).
struct ViewPoint {
  double x, y, depth;
};
ViewPoint InView(const Position& p, const View& view, const ViewFrame& frame, int side);

// Calls `pixel(x, y, depth)` for every pixel of a view `side` pixels across whose centre the
// triangle covers, from either side, with the triangle's depth there.
template <typename Pixel>
void ForEachPixel(const ViewPoint& a, const ViewPoint& b, const ViewPoint& c, int side,
                  Pixel&& pixel) {
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(side - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(side - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  // The shares of the corners a and b (that of c is what they leave) are linear in the pixel's
  // place: at least 0 all three inside. Along a row each grows by a step.
  const double ux = (b.y - c.y) / area, uy = (c.x - b.x) / area,
               u0 = (b.x * c.y - b.y * c.x) / area;
  const double vx = (c.y - a.y) / area, vy = (a.x - c.x) / area,
               v0 = (c.x * a.y - c.y * a.x) / area;
  for (int y = y0; y <= y1; ++y) {
    const double py = y + 0.5, px = x0 + 0.5;
    double u = u0 + uy * py + ux * px, v = v0 + vy * py + vx * px;
    for (int x = x0; x <= x1; ++x, u += ux, v += vx) {
      const double w = 1 - u - v;
      if (u >= 0 && v >= 0 && w >= 0) pixel(x, y, u * a.depth + v * b.depth + w * c.depth);
    }
  }
}

// The view's vertices of every part, part by part.
std::vector<std::vector<ViewPoint>> InViewAll(const std::vector<MeshPart>& parts, const View& view,
                                              const ViewFrame& frame, int side);

// Calls `face(number, a, b, c)` for every face, numbered through the parts in order, with its
// corners in the view.
template <typename Face>
void ForEachFace(const std::vector<MeshPart>& parts,
                 const std::vector<std::vector<ViewPoint>>& points, Face&& face) {
  size_t number = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::vector<uint32_t>& indices = parts[i].indices;
    for (size_t t = 0; t < indices.size(); t += 3, ++number) {
      face(number, points[i][indices[t]], points[i][indices[t + 1]], points[i][indices[t + 2]]);
    }
  }
}
