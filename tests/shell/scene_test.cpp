// A scene starts as the program's first frame whatever the scene before it left: the keys'
// changes to the light, the ramp and the mode, and the turns of its frames.
#include "shell/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/screen.h"
#include "shell/animation.h"

namespace {

std::vector<uint8_t> FirstFrame(int16_t drawMode) {
  EXPECT_TRUE(LoadScene(MODELS_DIR "/toro.asc"));
  Scene scene{};
  StartScene(scene, drawMode);
  ShowSceneFrame(scene, Retrace::Skip);
  const uint8_t* pixels = SurfacePointer(ScreenSegment);
  std::vector<uint8_t> frame(pixels, pixels + SurfaceSize);
  EndScene(scene);
  return frame;
}

// Frames of a scene with the keys pressed between them, one key a frame.
void ShowWithKeys(int16_t drawMode, const std::string& keys) {
  ASSERT_TRUE(LoadScene(MODELS_DIR "/toro.asc"));
  Scene scene{};
  StartScene(scene, drawMode);
  for (const char key : keys) {
    ShowSceneFrame(scene, Retrace::Skip);
    HandleKey(static_cast<uint8_t>(key));
  }
  EndScene(scene);
}

TEST(Scene, StartsAsTheProgramsFirstFrameWhateverTheLastSceneLeft) {
  StartDemoModules();
  struct Case {
    const char* name;
    int16_t drawMode;
    std::string keys;  // pressed in the scene before
  };
  const Case cases[] = {
      {"wireframe after the ramps and the light", DrawWireframeMode, "\r\r    s"},
      {"shaded after the light and the wireframe", DrawShadedMode, "          \rm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> fresh = FirstFrame(c.drawMode);
    EXPECT_GT(std::count_if(fresh.begin(), fresh.end(), [](uint8_t p) { return p != 0; }), 0);
    ShowWithKeys(c.drawMode, c.keys);
    EXPECT_EQ(FirstFrame(c.drawMode), fresh);
  }
  UnloadScene();
}

}  // namespace
