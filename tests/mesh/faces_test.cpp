/*
 * Checks which faces IsFrontFacing accepts and exactly which pixels FillFace paints. Screen
 * coordinates are written straight into the vertices, so no projection runs and extreme 16-bit
 * values reach the tested code unchanged. Most fill tests draw one face on a fresh surface and
 * compare the set of drawn pixels with rows worked out by hand.
 */
#include "mesh/faces.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/test_surface.h"

namespace {

using ScreenPoints = std::vector<std::pair<int16_t, int16_t>>;
using Pixels = std::set<std::pair<int, int>>;

// A mesh of projected vertices only, and a face through the given screen points in order.
class ProjectedFace {
 public:
  // The mesh is new, so vertex numbers match positions in the face: point k, from 1, is vertex k
  // and sits in idx[k]. The order of the points is therefore the winding under test.
  explicit ProjectedFace(const ScreenPoints& points, uint8_t color = 1)
      : mesh_(std::make_unique<MeshObject>()) {
    face_.count = static_cast<int16_t>(points.size());
    face_.color = color;
    for (const auto& [sx, sy] : points) {
      const auto number = ++mesh_->vertexCount;
      mesh_->vertices[number].sx = sx;
      mesh_->vertices[number].sy = sy;
      face_.idx[number] = number;
    }
  }

  const MeshObject& Mesh() const { return *mesh_; }
  FaceRec& Face() { return face_; }

 private:
  std::unique_ptr<MeshObject> mesh_;
  FaceRec face_{};
};

bool FrontFacing(const ScreenPoints& points) {
  ProjectedFace face(points);
  return IsFrontFacing(face.Face(), face.Mesh());
}

// The guard check makes a write outside the surface fail the calling test. It has to be an EXPECT,
// since a fatal ASSERT cannot be used in a function that returns a value.
Pixels Filled(const ScreenPoints& points) {
  TestSurface surface;
  ProjectedFace face(points);
  FillFace(face.Mesh(), face.Face(), surface.Segment());
  EXPECT_TRUE(surface.GuardsIntact());
  return surface.Drawn();
}

struct Row {
  int y, from, to;  // columns from to to - 1
};

// The end column is left out: {2, 1, 9} gives columns 1 to 8 of row 2, and equal ends give no
// pixels.
Pixels RowsOf(const std::vector<Row>& rows) {
  Pixels pixels;
  for (const Row& row : rows) {
    for (int x = row.from; x < row.to; ++x) pixels.emplace(x, row.y);
  }
  return pixels;
}

// Pixels are ordered by x first, so a row is scattered through the set and needs a full scan.
Pixels OnRow(const Pixels& pixels, int y) {
  Pixels row;
  for (const auto& pixel : pixels) {
    if (pixel.second == y) row.insert(pixel);
  }
  return row;
}

struct FrontCase {
  const char* what;
  ScreenPoints points;
  bool front;
};

// With A, B, C as the first three vertices, the results fit P = (A.sx - B.sx) * (C.sy - B.sy) and
// Q = (C.sx - B.sx) * (A.sy - B.sy), cut to 16 bits at each step, with P < Q meaning front-facing.
// The first case gives P = -16, Q = 0. Points on one line give P = Q and are rejected.
TEST(IsFrontFacingTest, ClockwiseOnScreenIsFrontFacing) {
  const std::vector<FrontCase> cases = {
      {"clockwise", {{0, 0}, {4, 0}, {0, 4}}, true},
      {"anticlockwise", {{0, 0}, {0, 4}, {4, 0}}, false},
      {"one row", {{5, 5}, {9, 5}, {7, 5}}, false},
      {"one point", {{3, 3}, {3, 3}, {3, 3}}, false},
      {"square, clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"fourth vertex ignored", {{0, 0}, {4, 0}, {0, 4}, {-50, -50}}, true},
      // Clockwise as a whole, but its first three vertices turn anticlockwise.
      {"concave quad", {{0, 0}, {5, 5}, {10, 0}, {5, 10}}, false},
      {"two vertices", {{0, 0}, {4, 0}}, false},
      {"one vertex", {{0, 0}}, false},
      {"no vertex", {}, false},
      // Q = 190 * 190 = 36100 wraps to -29436: clockwise, yet not front-facing.
      {"Q wraps", {{0, 190}, {0, 0}, {190, 0}}, false},
      // P = 36100 wraps to -29436 below Q = 0: anticlockwise, yet front-facing.
      {"P wraps", {{190, 0}, {0, 0}, {0, 190}}, true},
      // C.sx - B.sx = 40000 wraps to -25536.
      {"difference wraps", {{0, 1}, {-20000, 0}, {20000, 0}}, false},
  };
  for (const FrontCase& c : cases) {
    EXPECT_EQ(FrontFacing(c.points), c.front) << c.what;
  }
}

// FillFace does no culling, so either winding and any starting vertex give the same pixels. Row y
// ends before column 4 - y, which makes 4 + 3 + 2 + 1 = 10 pixels and leaves row 4 empty.
TEST(FillFaceTest, SmallTriangleFillsTenPixelsWhateverItsWinding) {
  const Pixels expected = RowsOf({{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}});
  const std::vector<ScreenPoints> orders = {{{0, 0}, {4, 0}, {0, 4}},
                                            {{0, 0}, {0, 4}, {4, 0}},
                                            {{4, 0}, {0, 4}, {0, 0}},
                                            {{0, 4}, {0, 0}, {4, 0}}};
  for (const ScreenPoints& points : orders) {
    EXPECT_EQ(Filled(points), expected);
  }
  EXPECT_EQ(expected.size(), 10u);
}

// Crossings at exact halves: the left one truncates, the right one rounds to even.
TEST(FillFaceTest, RowsRunFromTruncatedLeftToRoundedRightCrossing) {
  // The edges move half a column per row. Row 11 crosses at 10.5 and 19.5, giving 10 and 20; row
  // 13 at 11.5 and 18.5, giving 11 and 18.
  const Pixels expected = RowsOf({{10, 10, 20},
                                  {11, 10, 20},
                                  {12, 11, 19},
                                  {13, 11, 18},
                                  {14, 12, 18},
                                  {15, 12, 18},
                                  {16, 13, 17},
                                  {17, 13, 16},
                                  {18, 14, 16},
                                  {19, 14, 16}});
  EXPECT_EQ(Filled({{10, 10}, {20, 10}, {15, 20}}), expected);
  // The same edges listed from their other ends must round alike.
  EXPECT_EQ(Filled({{15, 20}, {20, 10}, {10, 10}}), expected);
}

// Each row is one span between its outermost crossings. Row 2 meets the edges at 1, 2, 8 and 9 and
// is filled from 1 to 8, notch included; the lowest vertex adds no row.
TEST(FillFaceTest, ConcaveFaceIsFilledAcrossItsNotch) {
  const Pixels filled = Filled({{0, 0}, {5, 5}, {10, 0}, {5, 10}});
  EXPECT_EQ(OnRow(filled, 2), RowsOf({{2, 1, 9}}));
  EXPECT_EQ(OnRow(filled, 4), RowsOf({{4, 2, 8}}));
  EXPECT_TRUE(OnRow(filled, 10).empty());
}

TEST(FillFaceTest, FacesWithoutHeightDrawNothing) {
  EXPECT_TRUE(Filled({{5, 5}, {9, 5}, {7, 5}}).empty());
  EXPECT_TRUE(Filled({{5, 5}}).empty());
  EXPECT_TRUE(Filled({}).empty());
  EXPECT_TRUE(Filled({{7, 2}, {7, 9}}).empty());  // both edges on one column
}

TEST(FillFaceTest, FillsInTheFaceColourOnly) {
  TestSurface surface;
  ProjectedFace face({{0, 0}, {4, 0}, {0, 4}}, 77);
  FillFace(face.Mesh(), face.Face(), surface.Segment());
  for (const auto& [x, y] : surface.Drawn()) EXPECT_EQ(surface.At(x, y), 77);
}

// Rows off the surface are left out; the edges still step through them, so the visible rows
// keep the crossings they would have had.
TEST(FillFaceTest, RowsOffTheSurfaceAreSkipped) {
  // The right edge starts at 20 and has stepped ten rows by row 0, where it stands at 15. Row 9 is
  // missing because its crossing, 10.5, rounds to 10 and leaves no width.
  EXPECT_EQ(Filled({{10, -10}, {20, -10}, {10, 10}}), RowsOf({{0, 10, 15},
                                                              {1, 10, 14},
                                                              {2, 10, 14},
                                                              {3, 10, 14},
                                                              {4, 10, 13},
                                                              {5, 10, 12},
                                                              {6, 10, 12},
                                                              {7, 10, 12},
                                                              {8, 10, 11}}));
  // Here the surface ends first: row 199 is the last one drawn, though the face reaches down to
  // 210.
  EXPECT_EQ(Filled({{10, 190}, {20, 190}, {10, 210}}), RowsOf({{190, 10, 20},
                                                               {191, 10, 20},
                                                               {192, 10, 19},
                                                               {193, 10, 18},
                                                               {194, 10, 18},
                                                               {195, 10, 18},
                                                               {196, 10, 17},
                                                               {197, 10, 16},
                                                               {198, 10, 16},
                                                               {199, 10, 16}}));
  EXPECT_TRUE(Filled({{-50, -50}, {-10, -50}, {-50, -10}}).empty());
  EXPECT_TRUE(Filled({{330, 250}, {400, 250}, {330, 300}}).empty());
}

// The slanted edge follows x + y = 2000, far beyond the surface, and the left edge lies at -1000,
// so columns have to be clipped as well as rows.
TEST(FillFaceTest, FaceLargerThanTheSurfaceCoversItExactly) {
  EXPECT_EQ(Filled({{-1000, -1000}, {3000, -1000}, {-1000, 3000}}).size(),
            static_cast<size_t>(SurfaceSize));
}

}  // namespace
