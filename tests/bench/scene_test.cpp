// The frames the frame benchmarks time are the program's: the capacity torus shown by the
// program, headless with one key a frame and every frame captured, and the same frames made in
// this process by the benchmarks' scene, in both drawing modes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scene.h"
#include "gfx13/display.h"
#include "pc/screen.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Every frame the program shows on the torus with `keys` after the start key, in order.
std::vector<PngImage> ProgramFrames(const std::string& keys) {
  const fs::path dir = fs::temp_directory_path() / ("bench-scene-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + (dir / "frame%d.png").string()});
  const RunResult run = Run(PROGRAM_PATH, {CapacityTorus}, "x" + keys, options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<PngImage> frames;
  for (int n = 1;; ++n) {
    PngImage frame;
    if (!ReadPng((dir / ("frame" + std::to_string(n) + ".png")).string(), frame)) break;
    frames.push_back(frame);
  }
  fs::remove_all(dir);
  return frames;
}

bool SameColours(const PngImage& frame) {
  if (frame.palette.size() != DacEntries) return false;
  for (int i = 0; i < DacEntries; ++i) {
    const png_color& shown = frame.palette[i];
    const PcRgb colour = PcDacRgb(Palette, i);
    if (shown.red != colour.red || shown.green != colour.green || shown.blue != colour.blue) {
      return false;
    }
  }
  return true;
}

constexpr int Frames = 40;

// The program starts in wireframe: `keys` pass the frames in the mode and from the frame given.
struct ModeCase {
  const char* name;
  int16_t drawMode;
  std::string keys;
  int firstFrame;  // the program's first frame in the mode
};

class SceneFrameTest : public testing::TestWithParam<ModeCase> {};

TEST_P(SceneFrameTest, AreTheProgramsFrames) {
  const ModeCase& mode = GetParam();
  const std::vector<PngImage> shown = ProgramFrames(mode.keys);
  ASSERT_EQ(shown.size(), static_cast<size_t>(Frames));

  Scene& scene = PrepareScene(CapacityTorus, mode.drawMode);
  const uint8_t* screen = SurfacePointer(ScreenSegment);
  for (int frame = 0; frame < Frames; ++frame) {
    ShowSceneFrame(scene, Retrace::Skip);
    if (frame < mode.firstFrame) continue;
    ASSERT_EQ(shown[frame].pixels.size(), static_cast<size_t>(SurfaceSize));
    EXPECT_EQ(std::memcmp(shown[frame].pixels.data(), screen, SurfaceSize), 0) << "frame " << frame;
    EXPECT_TRUE(SameColours(shown[frame])) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SceneFrameTest,
    testing::Values(ModeCase{"Wireframe", DrawWireframeMode, std::string(Frames - 1, 'x'), 0},
                    // The first frame is drawn before the S is read.
                    ModeCase{"Shaded", DrawShadedMode, "s" + std::string(Frames - 2, 'x'), 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
