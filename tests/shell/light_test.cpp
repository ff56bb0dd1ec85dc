/*
 * Checks the marker that shows where the light is, from its computed shape to its pixels, and the
 * palette its colour comes from. The light is a global that HandleKey turns two degrees for each
 * Space, so a test calls InitLight to bring it back to the front and then presses its way to the
 * position it needs. LightMarkerShape only computes screen points, while DrawLightMarker puts them
 * on a surface.
 */
#include "shell/light.h"

#include <gtest/gtest.h>

#include "mesh/drawing.h"
#include "shell/animation.h"

namespace {

struct Spot {
  int x;
  int y;
  bool operator==(const Spot&) const = default;
};

// The ends are listed from the right-hand spoke on, in steps of an eighth of a turn, first
// downwards because y grows down the screen.
struct MarkerCase {
  int spacePresses;
  Spot center;
  Spot ends[8];
};

class LightMarker : public ::testing::TestWithParam<MarkerCase> {
 protected:
  // HandleKey turns the light with these tables, so they are filled once before the first case.
  static void SetUpTestSuite() { InitAngleTables(); }
};

TEST_P(LightMarker, SpokesEndWhereTheLightProjects) {
  const MarkerCase& c = GetParam();
  // The case before leaves the light turned, so the count of presses holds only from a fresh
  // start.
  InitLight();
  for (int i = 0; i < c.spacePresses; ++i) HandleKey(' ');
  const MarkerShape shape = LightMarkerShape(Light);
  EXPECT_EQ((Spot{shape.centerX, shape.centerY}), c.center);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ((Spot{shape.endX[i], shape.endY[i]}), c.ends[i]) << "spoke " << i;
  }
}

// 0, 45 and 90 presses are turns of 0, 90 and 180 degrees: in front of the mesh, at its side and
// behind it. The marker shrinks with distance, its straight spokes reaching 8, 4 and 3 pixels and
// its diagonal ones 3, 2 and 1 each way.
INSTANTIATE_TEST_SUITE_P(AroundTheMesh, LightMarker,
                         ::testing::Values(MarkerCase{0,
                                                      {160, 100},
                                                      {{168, 100},
                                                       {163, 103},
                                                       {160, 108},
                                                       {157, 103},
                                                       {152, 100},
                                                       {157, 97},
                                                       {160, 92},
                                                       {163, 97}}},
                                           MarkerCase{45,
                                                      {285, 100},
                                                      {{289, 100},
                                                       {287, 102},
                                                       {285, 104},
                                                       {283, 102},
                                                       {281, 100},
                                                       {283, 98},
                                                       {285, 96},
                                                       {287, 98}}},
                                           MarkerCase{90,
                                                      {160, 100},
                                                      {{163, 100},
                                                       {161, 101},
                                                       {160, 103},
                                                       {159, 101},
                                                       {157, 100},
                                                       {159, 99},
                                                       {160, 97},
                                                       {161, 99}}}));

TEST(LightMarkerPlacement, StaysOnRow100InsideTheScreenWhereverTheLightTurns) {
  InitAngleTables();
  InitLight();
  // 180 presses of two degrees make one full turn. With centers from 17 to 303 and spokes of at
  // most 8, columns stay within 9 and 311 of a screen 320 wide.
  for (int press = 0; press < 180; ++press) {
    const MarkerShape shape = LightMarkerShape(Light);
    EXPECT_EQ(shape.centerY, 100) << "after " << press << " presses";
    EXPECT_GE(shape.centerX, 17);
    EXPECT_LE(shape.centerX, 303);
    for (int i = 0; i < 8; ++i) {
      EXPECT_LE(std::abs(shape.endX[i] - shape.centerX), 8);
      EXPECT_LE(std::abs(shape.endY[i] - shape.centerY), 8);
    }
    HandleKey(' ');
  }
}

TEST(LightMarkerDrawing, UsesTheBrightestEntryOfTheCurrentRamp) {
  InitAngleTables();
  InitGraphics();
  InitLight();
  // The marker's colour is the ramp's base plus this level, so it is set here instead of relying
  // on another test: 0 gives 63, and 192 gives 255, the last palette entry.
  ShadeLevels = 63;
  const BufferSegment surface = 0x2000;
  for (const uint8_t base : {0, 192}) {
    BaseColor = base;
    // Without clearing, pixels of the first ramp could remain under the second.
    ClearBuffer(0, surface);
    DrawLightMarker(surface);
    const uint8_t* pixels = SurfacePointer(surface);
    // A pixel lies at row times 320 plus column. The light is in front, so the spokes end 8 pixels
    // from the center at column 160, row 100.
    EXPECT_EQ(pixels[100 * 320 + 168], base + 63);  // end of the right spoke
    EXPECT_EQ(pixels[92 * 320 + 160], base + 63);   // end of the upper spoke
    EXPECT_EQ(pixels[100 * 320 + 169], 0);          // just past it
  }
}

TEST(Palette, HoldsFourRampsFromBlackToFullLevel) {
  BuildPalette();
  struct Entry {
    int index;
    uint8_t red, green, blue;
  };
  // The index divided by 64 chooses red, green, blue or red with green, and the remainder is the
  // level: 200 is 3 times 64 plus 8, so red and green are both 8.
  const Entry entries[] = {{0, 0, 0, 0},   {63, 63, 0, 0},  {64, 0, 0, 0},  {127, 0, 63, 0},
                           {128, 0, 0, 0}, {191, 0, 0, 63}, {192, 0, 0, 0}, {255, 63, 63, 0},
                           {200, 8, 8, 0}, {10, 10, 0, 0},  {74, 0, 10, 0}, {138, 0, 0, 10}};
  for (const Entry& e : entries) {
    EXPECT_EQ(Palette[3 * e.index], e.red) << "entry " << e.index;
    EXPECT_EQ(Palette[3 * e.index + 1], e.green) << "entry " << e.index;
    EXPECT_EQ(Palette[3 * e.index + 2], e.blue) << "entry " << e.index;
  }
}

}  // namespace
