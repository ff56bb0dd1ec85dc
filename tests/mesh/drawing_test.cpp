#include "mesh/drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "gfx13/primitives.h"
#include "mesh/faces.h"
#include "tests/support/test_surface.h"

namespace {

using ScreenPoints = std::vector<std::pair<int, int>>;

constexpr Point3D Towards(double x, double y, double z) {
  return {x, y, z, 0, 0};
}

class DrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    InitMesh(*mesh);
    Light = Towards(0, 0, 1);
    BaseColor = 128;
    ShadeLevels = 63;
  }

  // A face whose vertices, all at the given z, project onto the screen points. At z = 512 the
  // projection has scale 1, at z = 0 scale 1/2 and at z = 768 scale 2; the coordinates chosen
  // here are exact in each.
  FaceRec& AddScreenFace(const ScreenPoints& points, const Point3D& normal, double z = 512) {
    FaceRec face{};
    const double perPixel = (1024 - z) / 512;
    for (const auto& [sx, sy] : points) {
      AddVertex(*mesh, (sx - 160) * perPixel, (sy - 100) * perPixel, z);
      AddIndex(face, mesh->vertexCount);
    }
    face.normal = normal;
    AddFace(*mesh, face);
    return mesh->faces[mesh->faceCount];
  }

  std::unique_ptr<MeshObject> mesh = std::make_unique<MeshObject>();
  TestSurface surface;
};

const ScreenPoints Clockwise = {{10, 10}, {30, 10}, {10, 30}};
const ScreenPoints Anticlockwise = {{10, 10}, {10, 30}, {30, 10}};

TEST_F(DrawingTest, ShadeFollowsTheAngleBetweenNormalAndLight) {
  struct Case {
    Point3D normal;
    uint8_t baseColor;
    uint8_t color;
  } const cases[] = {
      {Towards(0, 0, 1), 128, 191},     // facing the light: shade 63
      {Towards(1, 0, 0), 128, 159},     // at right angles: 31
      {Towards(0, 0, -1), 128, 128},    // facing away: 0, still filled
      {Towards(0, 0, 0.99), 128, 190},  // 62.685 truncates to 62
      {Towards(0, 0, 0.01), 128, 159},  // 31.815
      {Towards(0, 0, 0.02), 128, 160},  // 32.13
      {Towards(0, 0, 0), 128, 159},     // no normal: c = 0
      {Towards(0, 0, 1), 0, 63},
      {Towards(0, 0, 1), 250, 57},  // 250 + 63 keeps its low 8 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "normal z " << c.normal.z << ", base " << +c.baseColor);
    InitMesh(*mesh);
    BaseColor = c.baseColor;
    FaceRec& face = AddScreenFace(Clockwise, c.normal);
    std::memset(surface.Pixels(), 0, SurfaceSize);
    DrawShaded(*mesh, surface.Segment());
    EXPECT_EQ(face.color, c.color);
    EXPECT_EQ(surface.At(12, 12), c.color);
  }
}

TEST_F(DrawingTest, ShadeUsesTheWholeLightVector) {
  Light = Towards(0.6, 0, 0.8);
  FaceRec& face = AddScreenFace(Clockwise, Towards(0.6, 0, 0.8));
  DrawShaded(*mesh, surface.Segment());
  EXPECT_EQ(face.color, 128 + 63);  // c = 0.36 + 0.64 = 1
}

TEST_F(DrawingTest, ShadedFacesCoverTheFacesPixelsOnly) {
  AddScreenFace(Clockwise, Towards(0, 0, 1));
  DrawShaded(*mesh, surface.Segment());
  TestSurface expected;
  FillFace(*mesh, mesh->faces[1], expected.Segment());
  EXPECT_EQ(surface.Drawn(), expected.Drawn());
  EXPECT_FALSE(surface.Drawn().empty());
}

TEST_F(DrawingTest, FacesTurnedAwayAreNeitherDrawnNorTouched) {
  FaceRec& face = AddScreenFace(Anticlockwise, Towards(0, 0, 1));
  face.color = 7;
#if MESH_DEPTH_SORTED
  face.depth = 99.0;
#endif
  DrawShaded(*mesh, surface.Segment());
  DrawWireframe(*mesh, 5, surface.Segment());
  EXPECT_TRUE(surface.Drawn().empty());
  EXPECT_EQ(face.color, 7);
#if MESH_DEPTH_SORTED
  EXPECT_EQ(face.depth, 99.0);
#endif
}

// Both project the mesh first, faces or not.
TEST_F(DrawingTest, MeshWithoutFacesIsProjectedButDrawsNothing) {
  AddVertex(*mesh, 0, 0, 0);
  mesh->vertices[1].sx = -1;
  DrawShaded(*mesh, surface.Segment());
  EXPECT_EQ(mesh->vertices[1].sx, 160);
  mesh->vertices[1].sx = -1;
  DrawWireframe(*mesh, 5, surface.Segment());
  EXPECT_EQ(mesh->vertices[1].sx, 160);
  EXPECT_TRUE(surface.Drawn().empty());
}

// Two faces overlap around (35, 35): the near one lies at z = 512, the far one at z = 0.
// The sorted edition shows the nearer face there whatever their order; the unsorted edition
// shows the later face.
TEST_F(DrawingTest, OverlapShowsNearerFaceWhenSortedAndLaterFaceOtherwise) {
  const ScreenPoints nearPoints = {{20, 20}, {60, 20}, {20, 60}};
  const ScreenPoints farPoints = {{30, 30}, {70, 30}, {30, 70}};
  const uint8_t nearColor = 191;  // normal towards the light
  const uint8_t farColor = 159;   // normal across it
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near face first" : "far face first");
    InitMesh(*mesh);
    std::memset(surface.Pixels(), 0, SurfaceSize);
    if (nearFirst) AddScreenFace(nearPoints, Towards(0, 0, 1), 512);
    AddScreenFace(farPoints, Towards(1, 0, 0), 0);
    if (!nearFirst) AddScreenFace(nearPoints, Towards(0, 0, 1), 512);
    DrawShaded(*mesh, surface.Segment());
    const uint8_t laterColor = nearFirst ? farColor : nearColor;
    EXPECT_EQ(surface.At(35, 35), DepthSortedFaces ? nearColor : laterColor);
    EXPECT_EQ(surface.At(22, 22), nearColor);
    EXPECT_EQ(surface.At(66, 32), farColor);
  }
}

#if MESH_DEPTH_SORTED
TEST_F(DrawingTest, ListedFacesGetTheirDepth) {
  FaceRec& face = AddScreenFace(Clockwise, Towards(0, 0, 1), 512);
  DrawShaded(*mesh, surface.Segment());
  EXPECT_EQ(face.depth, 3 * 512.0);
}
#endif

// The outline as the lines from each vertex to the next and from the last to the first, with
// edge number `reversedEdge` (from 0) drawn the other way round when it is not -1.
std::set<std::pair<int, int>> Outline(const ScreenPoints& points, int reversedEdge = -1) {
  TestSurface lines;
  for (size_t k = 0; k < points.size(); ++k) {
    auto from = points[k];
    auto to = points[(k + 1) % points.size()];
    if (static_cast<int>(k) == reversedEdge) std::swap(from, to);
    DrawLine(static_cast<int16_t>(from.first), static_cast<int16_t>(from.second),
             static_cast<int16_t>(to.first), static_cast<int16_t>(to.second), 1, lines.Segment());
  }
  return lines.Drawn();
}

TEST_F(DrawingTest, WireframeDrawsEachEdgeFromEarlierToLaterVertex) {
  // Every edge of these faces picks other pixels when drawn the other way round.
  const std::vector<ScreenPoints> faces = {
      {{97, 97}, {137, 107}, {108, 147}},
      {{197, 47}, {257, 62}, {247, 118}, {187, 95}},
  };
  for (const ScreenPoints& points : faces) {
    SCOPED_TRACE(testing::Message() << points.size() << " vertices");
    InitMesh(*mesh);
    std::memset(surface.Pixels(), 0, SurfaceSize);
    AddScreenFace(points, Towards(0, 0, 1));
    DrawWireframe(*mesh, 42, surface.Segment());
    EXPECT_EQ(surface.Drawn(), Outline(points));
    for (int edge = 0; edge < static_cast<int>(points.size()); ++edge) {
      EXPECT_NE(surface.Drawn(), Outline(points, edge)) << "edge " << edge;
    }
    for (const auto& [x, y] : surface.Drawn()) ASSERT_EQ(surface.At(x, y), 42);
  }
}

}  // namespace
