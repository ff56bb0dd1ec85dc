/*
 * Rasterises a mesh into a 320 x 200 grid of covered pixels and scores two such grids by their
 * shared share. A mesh is first given a centre and scale, then projected vertex by vertex, and its
 * triangles are filled into one mask without depth, so the order of faces does not matter. To
 * compare a reduced mesh with its source, both are drawn with the source's placement, turn by
 * turn, so that a shift of the vertex mean does not count as lost shape.
 */
#include "tests/tools/silhouette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int Width = 320, Height = 200;
constexpr double FitRadius = 180;

using Point = std::array<double, 2>;

double Cross(const Point& o, const Point& a, const Point& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// The pixels whose centres lie inside the triangle.
void Fill(const Point& a, const Point& b, const Point& c, Coverage& coverage) {
  // Dividing by the signed area makes the three weights positive inside for either winding; a
  // triangle seen edge-on has area 0 and must leave before that division.
  const double area = Cross(a, b, c);
  if (area == 0) return;
  // The box is clipped to the picture because a mesh drawn with another mesh's placement can reach
  // past its edges.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a[0], b[0], c[0]}))));
  const int x1 = std::min(Width - 1, static_cast<int>(std::ceil(std::max({a[0], b[0], c[0]}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a[1], b[1], c[1]}))));
  const int y1 = std::min(Height - 1, static_cast<int>(std::ceil(std::max({a[1], b[1], c[1]}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Point p = {x + 0.5, y + 0.5};
      const double u = Cross(a, b, p) / area, v = Cross(b, c, p) / area, w = Cross(c, a, p) / area;
      // Weights of exactly 0 count as inside, so a pixel centre on an edge shared by two triangles
      // is not lost between them.
      if (u >= 0 && v >= 0 && w >= 0) coverage.pixels[static_cast<size_t>(y * Width + x)] = true;
    }
  }
}

}  // namespace

Placement PlacementOf(const LoadedMesh& mesh) {
  Placement placement{{0, 0, 0}, 1};
  if (mesh.vertices.empty()) return placement;
  auto& mean = placement.mean;
  for (const auto& v : mesh.vertices) {
    for (int k = 0; k < 3; ++k) mean[k] += v[k] / static_cast<double>(mesh.vertices.size());
  }
  double farthest = 0;
  for (const auto& v : mesh.vertices) {
    farthest = std::max(farthest, std::hypot(v[0] - mean[0], v[1] - mean[1], v[2] - mean[2]));
  }
  // With all vertices at one point the scale stays 1 instead of dividing by zero.
  if (farthest > 0) placement.scale = FitRadius / farthest;
  return placement;
}

Coverage FirstFrame(const LoadedMesh& mesh, bool bothSides) {
  return FirstFrame(mesh, bothSides, PlacementOf(mesh));
}

Coverage FirstFrame(const LoadedMesh& mesh, bool bothSides, const Placement& placement) {
  Coverage coverage{std::vector<bool>(static_cast<size_t>(Width * Height), false)};
  const auto& mean = placement.mean;
  const double scale = placement.scale;
  std::vector<Point> screen;
  for (const auto& v : mesh.vertices) {
    // Turned 180 degrees about x: y and z change sign.
    const double x = (v[0] - mean[0]) * scale, y = -(v[1] - mean[1]) * scale,
                 z = -(v[2] - mean[2]) * scale;
    // At z = 0 the factor is 512 / 1024 = 0.5, so a vertex 180 from the centre lands 90 pixels
    // from the middle, within the half height of 100.
    const double k = 512 / (1024 - z);
    screen.push_back({x * k + 160, y * k + 100});
  }
  for (const auto& f : mesh.faces) {
    const Point &a = screen[f[0]], &b = screen[f[1]], &c = screen[f[2]];
    // The programs' test: (c - b) x (a - b) on the screen, y downwards.
    const bool front = (c[0] - b[0]) * (a[1] - b[1]) > (c[1] - b[1]) * (a[0] - b[0]);
    if (front || bothSides) Fill(a, b, c, coverage);
  }
  return coverage;
}

double Overlap(const Coverage& a, const Coverage& b) {
  size_t both = 0, either = 0;
  // Both pictures must be the same size, as b is indexed by a's length.
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    both += a.pixels[i] && b.pixels[i] ? 1 : 0;
    either += a.pixels[i] || b.pixels[i] ? 1 : 0;
  }
  return either == 0 ? 1 : static_cast<double>(both) / static_cast<double>(either);
}

LoadedMesh AsOneMesh(const std::vector<MeshPart>& parts) {
  LoadedMesh mesh;
  for (const MeshPart& part : parts) {
    // Taken before the part's vertices are appended: after a part of 8 vertices, the next part's
    // index 3 becomes 11.
    const int base = static_cast<int>(mesh.vertices.size());
    for (const Position& p : part.vertices) mesh.vertices.push_back({p.x, p.y, p.z});
    for (size_t f = 0; f < part.FaceCount(); ++f) {
      mesh.faces.push_back({base + static_cast<int>(part.indices[f * 3]),
                            base + static_cast<int>(part.indices[f * 3 + 1]),
                            base + static_cast<int>(part.indices[f * 3 + 2])});
    }
  }
  return mesh;
}

LoadedMesh Turned(LoadedMesh mesh, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& v : mesh.vertices) {
    // Both old coordinates are needed for each new one, so they are copied before v[0] is
    // overwritten.
    const double x = v[0], y = v[1];
    v[0] = c * x - s * y;
    v[1] = s * x + c * y;
  }
  return mesh;
}

namespace {

constexpr int Turns = 5;

double TurnAngle(int turn) {
  return 2 * std::numbers::pi * turn / Turns;
}

}  // namespace

TurnedFrames FramesOverTurns(const LoadedMesh& original) {
  TurnedFrames turned;
  for (int turn = 0; turn < Turns; ++turn) {
    const LoadedMesh mesh = Turned(original, TurnAngle(turn));
    // The turn is about the z axis through the origin, not the mesh's mean, so the mean moves and
    // each turn needs its own placement.
    turned.placements.push_back(PlacementOf(mesh));
    turned.frames.push_back(FirstFrame(mesh, true, turned.placements.back()));
  }
  return turned;
}

double KeptOverTurns(const LoadedMesh& fitted, const TurnedFrames& original) {
  double kept = 0;
  for (int turn = 0; turn < Turns; ++turn) {
    // Frames are matched by turn number, so both loops must use the same angles: 0, 72, 144, 216
    // and 288 degrees.
    kept += Overlap(FirstFrame(Turned(fitted, TurnAngle(turn)), false, original.placements[turn]),
                    original.frames[turn]);
  }
  return kept / Turns;
}
