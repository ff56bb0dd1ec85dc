/*
 * Checks the turn of the mesh for each angle and what each key byte does to the animation. The
 * keys act on the globals BaseColor, DrawMode and Light, so each test sets the ones it depends on
 * before calling HandleKey. Tests that turn the light or ask for a rotation fill the angle tables
 * first.
 */
#include "shell/animation.h"

#include <gtest/gtest.h>

#include <string>

#include "mesh/drawing.h"
#include "pc/keycodes.h"

namespace {

struct TurnCase {
  int16_t p;
  int16_t x, y, z;
};

TEST(FrameRotation, ComesFromTheTablesRoundedToEven) {
  InitAngleTables();
  // The expected x values fit 3 cos p: 60 degrees gives 1.5, which rounds to 2, and 120 gives
  // -1.5, which rounds to -2.
  const TurnCase cases[] = {{0, 3, -1, 1},   {90, 0, 1, -1},   {270, 0, -3, 3},
                            {60, 2, 1, -1},  {120, -2, 1, -1}, {240, -2, -3, 3},
                            {300, 2, -3, 3}, {30, 3, 0, 0},    {359, 3, -1, 1}};
  for (const TurnCase& c : cases) {
    const FrameTurn turn = FrameRotation(c.p);
    EXPECT_EQ(turn.x, c.x) << "p = " << c.p;
    EXPECT_EQ(turn.y, c.y) << "p = " << c.p;
    EXPECT_EQ(turn.z, c.z) << "p = " << c.p;
  }
  for (int16_t p = 0; p < AngleCount; ++p) {
    EXPECT_EQ(FrameRotation(p).z, -FrameRotation(p).y) << "p = " << p;
  }
}

TEST(Keys, EnterStepsThroughTheFourRampsAndBack) {
  BaseColor = 0;
  // Each Enter adds 64, and from 192 the next step comes back to 0.
  const uint8_t expected[] = {64, 128, 192, 0};
  for (const uint8_t base : expected) {
    HandleKey(13);
    EXPECT_EQ(BaseColor, base);
  }
}

TEST(Keys, MAndSChooseTheModeAndOtherCodesChangeNothing) {
  InitAngleTables();
  DrawMode = DrawWireframeMode;
  BaseColor = 64;
  Light = Point3D{0.0, 0.0, 1.0, 0, 0};
  const struct {
    uint8_t key;
    int16_t mode;
  } steps[] = {{'S', DrawShadedMode},    {'x', DrawShadedMode},  {'m', DrawWireframeMode},
               {0, DrawWireframeMode},   {'s', DrawShadedMode},  {72, DrawShadedMode},
               {'M', DrawWireframeMode}, {27, DrawWireframeMode}};
  // The steps share one DrawMode, so a key that does nothing must keep the mode of the row before:
  // 'x' stays shaded after 'S'.
  for (const auto& step : steps) {
    HandleKey(step.key);
    EXPECT_EQ(DrawMode, step.mode) << "key " << int(step.key);
  }
  EXPECT_EQ(BaseColor, 64);
  EXPECT_EQ(Light.x, 0.0);
  EXPECT_EQ(Light.z, 1.0);
}

// What a key did to the loop's state, from either mode: the action that explains the change.
KeyAction ObservedAction(uint8_t key) {
  // Both modes are needed because choosing the current mode shows no change: 'm' is seen only in
  // the second pass, which starts shaded.
  for (const int16_t mode : {DrawWireframeMode, DrawShadedMode}) {
    DrawMode = mode;
    BaseColor = 64;
    Light = Point3D{0.0, 0.0, 1.0, 0, 0};
    HandleKey(key);
    if (BaseColor != 64) return KeyAction::NextRamp;
    if (Light.x != 0.0 || Light.z != 1.0) return KeyAction::TurnLight;
    if (DrawMode != mode) {
      return DrawMode == DrawWireframeMode ? KeyAction::Wireframe : KeyAction::Shaded;
    }
  }
  return KeyAction::None;
}

// The page says what a key did from KeyActionOf alone: HandleKey must do exactly that, for
// every byte the loop can read (an arrow's or Delete's second byte among them).
TEST(Keys, HandleKeyDoesWhatKeyActionOfSaysForEveryByte) {
  InitAngleTables();
  std::string acting;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int key = 0; key < 256; ++key) {
    const KeyAction action = KeyActionOf(static_cast<uint8_t>(key));
    EXPECT_EQ(ObservedAction(static_cast<uint8_t>(key)), action) << "key " << key;
    if (action != KeyAction::None) acting += static_cast<char>(key);
  }
  // Bytes are gathered in rising order: 13, 32, 77, 83, 109, 115. Right and Delete act because
  // their second bytes, 77 and 83, equal 'M' and 'S'.
  EXPECT_EQ(acting, "\r MSms");
  EXPECT_EQ(KeyActionOf(KeyRight), KeyAction::Wireframe);
  EXPECT_EQ(KeyActionOf(KeyDelete), KeyAction::Shaded);
}

TEST(Keys, SpaceTurnsTheLightTwoDegreesAboutTheVerticalAxis) {
  InitAngleTables();
  Light = Point3D{0.0, 0.0, 1.0, 0, 0};
  HandleKey(' ');
  // From (0, 0, 1) the turn uses the entry for 358, two degrees below a full circle, so x becomes
  // about 0.035 and z about 0.999.
  EXPECT_DOUBLE_EQ(Light.x, -SinTable[358]);
  EXPECT_EQ(Light.y, 0.0);
  EXPECT_DOUBLE_EQ(Light.z, CosTable[358]);
}

}  // namespace
