// FillFace against the fill written out step by step as the floating-point unit does it: each
// edge stepped in extended precision, each crossing truncated and rounded on its own and the
// outermost kept per row as 16-bit integers, then one span per row. Random faces of every
// shape, partly off the surface, and random triangles on it must leave the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "mesh/faces.h"
#include "tests/support/test_surface.h"

namespace {

struct ReferenceSpans {
  int16_t left[ScreenHeight];
  int16_t right[ScreenHeight];
};

void ReferenceEdge(ReferenceSpans& spans, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dy = y2 - y1;
  if (dy == 0) return;
  const auto slope = static_cast<double>(static_cast<Extended>(x2 - x1) / dy);
  double x = x1;
  for (int y = y1; y <= std::min<int>(y2, ScreenHeight - 1); ++y) {
    if (y >= 0) {
      const int32_t t = Trunc(static_cast<Extended>(x));
      if (t < spans.left[y]) spans.left[y] = static_cast<int16_t>(t);
      const int32_t r = Round(static_cast<Extended>(x));
      if (r > spans.right[y]) spans.right[y] = static_cast<int16_t>(r);
    }
    x = static_cast<double>(static_cast<Extended>(x) + slope);
  }
}

void ReferenceFill(const std::vector<std::pair<int16_t, int16_t>>& points, uint8_t color,
                   uint8_t* pixels) {
  int minY = 32000;
  int maxY = -32000;
  for (const auto& point : points) {
    minY = std::min<int>(minY, point.second);
    maxY = std::max<int>(maxY, point.second);
  }
  if (maxY == minY) return;
  ReferenceSpans spans;
  std::fill(std::begin(spans.left), std::end(spans.left), int16_t{32000});
  std::fill(std::begin(spans.right), std::end(spans.right), int16_t{-32000});
  for (size_t i = 0; i < points.size(); ++i) {
    const auto& from = points[i];
    const auto& to = points[(i + 1) % points.size()];
    ReferenceEdge(spans, from.first, from.second, to.first, to.second);
  }
  for (int y = std::max(minY, 0); y <= std::min(maxY, ScreenHeight - 1); ++y) {
    for (int x = std::max<int>(spans.left[y], 0); x < std::min<int>(spans.right[y], ScreenWidth);
         ++x) {
      pixels[y * ScreenWidth + x] = color;
    }
  }
}

// Screen points of every kind: small and large faces, steep and flat edges, edges through
// column 0, and vertices off every side of the surface.
std::vector<std::pair<int16_t, int16_t>> RandomFace(std::mt19937& random) {
  const int count = 3 + static_cast<int>(random() % 2);
  const int kind = static_cast<int>(random() % 4);
  const int centreX = static_cast<int>(random() % 700) - 200;
  const int centreY = static_cast<int>(random() % 300) - 50;
  const int width = kind == 0 ? 8 : kind == 1 ? 3 : kind == 2 ? 60 : 600;
  const int height = kind == 1 ? 190 : kind == 2 ? 60 : kind == 0 ? 12 : 260;
  std::vector<std::pair<int16_t, int16_t>> points;
  for (int i = 0; i < count; ++i) {
    points.emplace_back(static_cast<int16_t>(centreX + static_cast<int>(random() % width)),
                        static_cast<int16_t>(centreY + static_cast<int>(random() % height)));
  }
  return points;
}

// Triangles wholly on the surface, the mesh's faces: small and large, tall and thin anywhere
// (right of column 128 their steep edges need the extended rounding of their sums), flat, and
// with two vertices on one row.
std::vector<std::pair<int16_t, int16_t>> RandomTriangleOnSurface(std::mt19937& random) {
  const int kind = static_cast<int>(random() % 4);
  const int width = kind == 0 ? 10 : kind == 1 ? 3 : kind == 2 ? ScreenWidth : 80;
  const int height = kind == 0 ? 10 : kind == 1 ? ScreenHeight : kind == 2 ? ScreenHeight : 4;
  const int left = static_cast<int>(random() % (ScreenWidth - width + 1));
  const int top = static_cast<int>(random() % (ScreenHeight - height + 1));
  std::vector<std::pair<int16_t, int16_t>> points;
  for (int i = 0; i < 3; ++i) {
    points.emplace_back(static_cast<int16_t>(left + static_cast<int>(random() % width)),
                        static_cast<int16_t>(top + static_cast<int>(random() % height)));
  }
  if (random() % 4 == 0) points[random() % 3].second = points[(random() % 2) * 2].second;
  return points;
}

using FaceMaker = std::vector<std::pair<int16_t, int16_t>> (*)(std::mt19937&);

void ExpectSameBytesAsReference(FaceMaker makeFace, int trials) {
  std::mt19937 random(1987);
  auto mesh = std::make_unique<MeshObject>();
  TestSurface surface;
  std::vector<uint8_t> expected(SurfaceSize);
  for (int trial = 0; trial < trials; ++trial) {
    const auto points = makeFace(random);
    FaceRec face{};
    face.count = static_cast<int16_t>(points.size());
    face.color = static_cast<uint8_t>(1 + trial % 255);
    mesh->vertexCount = 0;
    for (const auto& [sx, sy] : points) {
      const auto number = ++mesh->vertexCount;
      mesh->vertices[number].sx = sx;
      mesh->vertices[number].sy = sy;
      face.idx[number] = number;
    }
    FillFace(*mesh, face, surface.Segment());
    ReferenceFill(points, face.color, expected.data());
    ASSERT_EQ(std::memcmp(surface.Pixels(), expected.data(), SurfaceSize), 0) << "face " << trial;
  }
  EXPECT_TRUE(surface.GuardsIntact());
}

TEST(FillReferenceTest, RandomFacesLeaveTheSameBytesAsTheStepByStepFill) {
  ExpectSameBytesAsReference(RandomFace, 20000);
}

TEST(FillReferenceTest, RandomTrianglesOnTheSurfaceLeaveTheSameBytesAsTheStepByStepFill) {
  ExpectSameBytesAsReference(RandomTriangleOnSurface, 20000);
}

}  // namespace
