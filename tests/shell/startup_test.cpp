#include "shell/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Vertices {
  // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::vector<Point3D> points;
  bool displayable;
};

class DisplayableTest : public testing::TestWithParam<Vertices> {};

TEST_P(DisplayableTest, NeedsAVertexFarEnoughFromTheCentre) {
  auto mesh = std::make_unique<MeshObject>();
  InitMesh(*mesh);
  for (const Point3D& p : GetParam().points) AddVertex(*mesh, p.x, p.y, p.z);
  CenterMesh(*mesh);
  EXPECT_EQ(IsDisplayable(*mesh), GetParam().displayable);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, DisplayableTest,
    testing::Values(
        Vertices{"Empty", {}, false}, Vertices{"OneVertex", {{7, 8, 9, 0, 0}}, false},
        Vertices{"AllAtOnePoint", {{5, 5, 5, 0, 0}, {5, 5, 5, 0, 0}, {5, 5, 5, 0, 0}}, false},
        // Their mean rounds to a point beside them: centred, they lie off the origin.
        Vertices{"AllAtOnePointOffTheOrigin",
                 {{0.1, 0.1, 0.1, 0, 0}, {0.1, 0.1, 0.1, 0, 0}, {0.1, 0.1, 0.1, 0, 0}},
                 false},
        // Fitting these scales by more than the largest real, which is an overflow, not a mesh
        // that shows nothing.
        Vertices{"TooSmallToScale", {{0, 0, 0, 0, 0}, {1e-306, 0, 0, 0, 0}}, true},
        Vertices{"Tiny", {{0, 0, 0, 0, 0}, {0, 0, 1e-300, 0, 0}}, true},
        Vertices{"Segment", {{-1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayableTest, FittingWhatPassesGivesTheRadius) {
  auto mesh = std::make_unique<MeshObject>();
  InitMesh(*mesh);
  AddVertex(*mesh, 0, 0, 0);
  // The mean is z = 1e-300, so centring leaves the pair at -1e-300 and 1e-300.
  AddVertex(*mesh, 0, 0, 2e-300);
  CenterMesh(*mesh);
  ASSERT_TRUE(IsDisplayable(*mesh));
  FitMesh(*mesh, FitRadius);
  // Vertices are numbered from 1: this is the second one added.
  EXPECT_DOUBLE_EQ(mesh->vertices[2].z, FitRadius);
}

}  // namespace
