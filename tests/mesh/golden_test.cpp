// Whole frames of a small fixture, compared byte for byte with committed 8-bit indexed PNGs.
// UPDATE_EXPECTED=1 rewrites the PNGs from the current drawing (tests/support/expected_files.h).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mesh/drawing.h"
#include "tests/support/expected_files.h"
#include "tests/support/png_image.h"
#include "tests/support/test_surface.h"

namespace {

// Ramp r of entries 64 r to 64 r + 63 rises from black to red, green, blue and grey.
std::vector<png_color> TestPalette() {
  std::vector<png_color> palette(256);
  for (int entry = 0; entry < 256; ++entry) {
    const auto level = static_cast<png_byte>((entry % 64) * 4);
    const int ramp = entry / 64;
    palette[entry] = {ramp == 0 || ramp == 3 ? level : png_byte{0},
                      ramp == 1 || ramp == 3 ? level : png_byte{0},
                      ramp == 2 || ramp == 3 ? level : png_byte{0}};
  }
  return palette;
}

void ExpectMatchesGolden(const TestSurface& surface, const std::string& name) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name + ".png";
  ASSERT_FALSE(surface.Drawn().empty()) << "nothing drawn for " << path;
  if (UpdatingExpectedFiles()) {
    ASSERT_TRUE(WriteIndexedPng(path, ScreenWidth, ScreenHeight, surface.Pixels(), TestPalette()))
        << path;
  }
  PngImage golden;
  ASSERT_TRUE(ReadPng(path, golden)) << "cannot read " << path;
  ASSERT_EQ(golden.colorType, PNG_COLOR_TYPE_PALETTE) << path;
  ASSERT_EQ(golden.pixels.size(), static_cast<size_t>(SurfaceSize)) << path;
  int differing = 0;
  for (int offset = 0; offset < SurfaceSize; ++offset) {
    if (golden.pixels[offset] != surface.Pixels()[offset]) ++differing;
  }
  EXPECT_EQ(differing, 0) << "pixels differ from " << path;
}

// A box of 8 corners with its 6 sides wound so that their normals point outward, as quads or
// as two triangles each.
void AddBox(MeshObject& mesh, double cx, double cy, double cz, double half, bool quads) {
  const int16_t base = mesh.vertexCount;
  for (int corner = 0; corner < 8; ++corner) {
    AddVertex(mesh, cx + ((corner & 1) != 0 ? half : -half),
              cy + ((corner & 2) != 0 ? half : -half), cz + ((corner & 4) != 0 ? half : -half));
  }
  // Corner bits: 1 = +x, 2 = +y, 4 = +z.
  const int sides[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {1, 3, 7, 5},
                           {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}};
  for (const auto& side : sides) {
    const auto addFace = [&](std::initializer_list<int> corners) {
      FaceRec face{};
      for (const int corner : corners) AddIndex(face, static_cast<int16_t>(base + 1 + corner));
      AddFace(mesh, face);
    };
    if (quads) {
      addFace({side[0], side[1], side[2], side[3]});
    } else {
      addFace({side[0], side[1], side[2]});
      addFace({side[0], side[2], side[3]});
    }
  }
}

// A box of quads in front of a box of triangles, overlapping on the screen, turned so that
// three sides of each show. The near box comes first in index order, so the unsorted edition
// paints the far box over it.
std::unique_ptr<MeshObject> TwoBoxes() {
  auto mesh = std::make_unique<MeshObject>();
  InitMesh(*mesh);
  AddBox(*mesh, -30, -10, 90, 60, true);
  AddBox(*mesh, 40, 20, -80, 75, false);
  ComputeNormals(*mesh);
  RotateMesh(*mesh, 25, 35, 10);
  return mesh;
}

class GoldenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitAngleTables(); }

  void SetUp() override {
    Light = {0, 0, 1, 0, 0};
    NormalizeVector(Light);
    RotatePoint(Light, 0, -30, 0);
    BaseColor = 64;
    ShadeLevels = 63;
  }

  std::unique_ptr<MeshObject> mesh = TwoBoxes();
  TestSurface surface;
};

TEST_F(GoldenTest, WireframeOfTwoBoxes) {
  DrawWireframe(*mesh, static_cast<uint8_t>(BaseColor + 63), surface.Segment());
  ExpectMatchesGolden(surface, "two_boxes_wireframe");
}

TEST_F(GoldenTest, ShadedTwoBoxes) {
  DrawShaded(*mesh, surface.Segment());
  ExpectMatchesGolden(surface,
                      DepthSortedFaces ? "two_boxes_shaded_sorted" : "two_boxes_shaded_unsorted");
}

}  // namespace
