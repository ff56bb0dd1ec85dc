// The demo from the start key to its end, in both editions, with keys typed ahead on standard
// input (one key a frame) and every frame shown captured: what the frames show, what each key
// does and when, and the closing report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/console_texts.h"
#include "tests/support/expected_files.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string Prompt = "Presiona una tecla para empezar...\r\n";

std::string Model(const std::string& name) {
  return std::string(MODELS_DIR) + "/" + name;
}

// `count` keys that are none of the demo's own: each lets one frame pass.
std::string Filler(size_t count) {
  return std::string(count, 'x');
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Shown {
  RunResult run;
  std::vector<PngImage> frames;  // every frame shown, in order
};

// Runs the program on the model with the start key and then `keys` typed ahead; after them
// the end of the input presses Esc.
Shown RunDemo(const Edition& edition, const std::string& model, const std::string& keys) {
  const fs::path dir =
      fs::temp_directory_path() / ("demo-" + std::to_string(getpid()) + "-" + edition.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + (dir / "frame%d.png").string()});
  Shown shown{Run(edition.program, {Model(model)}, "x" + keys, options), {}};
  for (int n = 1;; ++n) {
    PngImage frame;
    if (!ReadPng((dir / ("frame" + std::to_string(n) + ".png")).string(), frame)) break;
    shown.frames.push_back(frame);
  }
  fs::remove_all(dir);
  return shown;
}

std::set<uint8_t> Colours(const PngImage& frame) {
  return {frame.pixels.begin(), frame.pixels.end()};
}

// A wireframe frame holds the background and one outline colour; a shaded one many shades.
bool IsWireframe(const PngImage& frame) {
  return Colours(frame).size() == 2;
}

class DemoTest : public testing::TestWithParam<Edition> {};

TEST_P(DemoTest, EscTypedAheadShowsOneFrame) {
  const Shown shown = RunDemo(GetParam(), "cubo.asc", "\x1b");
  EXPECT_EQ(shown.run.exitCode, 0);
  EXPECT_EQ(shown.frames.size(), 1u);
  // One frame takes less than one timer tick: there is no rate to report.
  const std::string closing = GetParam().sorted ? NoRateMeasured : "";
  EXPECT_TRUE(EndsWith(shown.run.out, Prompt + closing)) << testing::PrintToString(shown.run.out);
}

TEST_P(DemoTest, ReportsTheRateOfAKnownRun) {
  // Frame n is shown at the n-th retrace of the virtual 70.086 Hz display; the BIOS count
  // advances 18.2065 times a second: 1000 frames take 259 ticks, 91 frames 23.
  const struct {
    size_t frames;
    const char* rate;
  } runs[] = {{1000, "70.27"}, {91, "72.01"}, {360, "70.45"}};
  for (const auto& r : runs) {
    const RunResult run =
        ::Run(GetParam().program, {Model("toro.asc")}, "xs" + Filler(r.frames - 2));
    EXPECT_EQ(run.exitCode, 0);
    const std::string closing = GetParam().sorted ? std::string("Velocidad alcanzada: ") + r.rate +
                                                        " cuadros por segundo\r\n\r\n"
                                                  : "";
    EXPECT_TRUE(EndsWith(run.out, Prompt + closing)) << testing::PrintToString(run.out);
  }
}

// The first frames of the cube, wireframe and then shaded, as committed pictures.
// UPDATE_EXPECTED=1 rewrites them (tests/support/expected_files.h).
TEST_P(DemoTest, CubeFramesMatchTheCommittedPictures) {
  const Shown shown = RunDemo(GetParam(), "cubo.asc", "xs" + Filler(2));
  ASSERT_EQ(shown.frames.size(), 5u);
  for (size_t n = 0; n < shown.frames.size(); ++n) {
    const std::string path = std::string(EXPECTED_DIR) + "/cubo-" + GetParam().name + "-" +
                             std::to_string(n + 1) + ".png";
    const PngImage& frame = shown.frames[n];
    if (UpdatingExpectedFiles()) {
      ASSERT_TRUE(WriteIndexedPng(path, 320, 200, frame.pixels.data(), frame.palette));
    }
    PngImage expected;
    ASSERT_TRUE(ReadPng(path, expected)) << path;
    EXPECT_EQ(frame.pixels, expected.pixels) << path;
    ASSERT_EQ(frame.palette.size(), expected.palette.size()) << path;
    for (size_t i = 0; i < frame.palette.size(); ++i) {
      EXPECT_EQ(frame.palette[i].red, expected.palette[i].red) << path << " entry " << i;
      EXPECT_EQ(frame.palette[i].green, expected.palette[i].green) << path << " entry " << i;
      EXPECT_EQ(frame.palette[i].blue, expected.palette[i].blue) << path << " entry " << i;
    }
  }
  EXPECT_TRUE(IsWireframe(shown.frames[0]));
  EXPECT_TRUE(IsWireframe(shown.frames[1]));
  EXPECT_FALSE(IsWireframe(shown.frames[2]));
}

TEST_P(DemoTest, EnterStepsThroughTheFourRampsAndBack) {
  const Shown shown = RunDemo(GetParam(), "cubo.asc", "\r\r\r\r");
  ASSERT_EQ(shown.frames.size(), 5u);
  const uint8_t outline[] = {63, 127, 191, 255, 63};
  for (size_t n = 0; n < shown.frames.size(); ++n) {
    EXPECT_EQ(Colours(shown.frames[n]), (std::set<uint8_t>{0, outline[n]})) << "frame " << n + 1;
  }
  // The outline colours are red, green, blue and yellow at full level.
  const png_color& yellow = shown.frames[3].palette[255];
  EXPECT_EQ(yellow.red, 255);
  EXPECT_EQ(yellow.green, 255);
  EXPECT_EQ(yellow.blue, 0);
}

TEST_P(DemoTest, SpaceTurnsTheLightAroundAndBehindTheMesh) {
  // Frame k + 2 is drawn with the light turned by k presses of Space.
  const Shown shown = RunDemo(GetParam(), "icosfera.asc", "s" + std::string(90, ' ') + "x");
  ASSERT_EQ(shown.frames.size(), 93u);
  const PngImage& inFront = shown.frames[1];
  const PngImage& toTheSide = shown.frames[46];  // 45 presses: the light along +x
  const PngImage& behind = shown.frames[91];     // 90 presses: the light behind the mesh
  // In front of the mesh the star is drawn over it, at the centre of the screen.
  EXPECT_EQ(inFront.At(160, 100), 63);
  EXPECT_EQ(inFront.At(168, 100), 63);
  // Beside it the star stands clear of the sphere.
  EXPECT_EQ(toTheSide.At(285, 100), 63);
  EXPECT_EQ(toTheSide.At(289, 100), 63);
  EXPECT_EQ(toTheSide.At(160, 100) != 63, true);
  // Behind it the star is drawn first and covered; the faces seen are lit from behind, in the
  // lower half of the ramp.
  EXPECT_LT(behind.At(160, 100), 32);
  EXPECT_LT(behind.At(163, 100), 32);
}

TEST_P(DemoTest, KeysWithoutCharacterActOneFrameAfterTheirZero) {
  // S, then the right arrow (0, 77: read as M) and Delete (0, 83: read as S).
  const Shown shown = RunDemo(GetParam(), "cubo.asc", std::string("s\0\x4dx\0\x53x", 7));
  ASSERT_EQ(shown.frames.size(), 8u);
  const bool wireframe[] = {true, false, false, true, true, true, false, false};
  for (size_t n = 0; n < shown.frames.size(); ++n) {
    EXPECT_EQ(IsWireframe(shown.frames[n]), wireframe[n]) << "frame " << n + 1;
  }
}

// Stopped (Ctrl+Z, or kill -TSTP; a read or a change of the terminal's settings from the
// background, SIGTTIN and SIGTTOU) and continued (fg), the demo has put the terminal back before
// the stop and, while the shell put its own settings back in between, takes raw mode again:
// single keys still act, Enter as CR (the next ramp, green) and a lone Esc, neither waiting for a
// line's end. The program runs as a job of a shell with job control, so that the kernel stops
// it; the shell brings it back to the foreground a second later, and the test does in between
// what an interactive shell would.
TEST_P(DemoTest, StoppedAndContinuedOnATerminalItStillTakesSingleKeys) {
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(stop));
    const fs::path dir =
        fs::temp_directory_path() / ("stop-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::create_directories(dir);
    RunOptions options;
    options.env = HeadlessEnv({"PC_CAPTURE=" + (dir / "last.png").string()});
    options.hostTool = true;
    Session session("/bin/sh",
                    ShellCommand("set -m; \"$@\" & fg > /dev/null; sleep 1; fg > /dev/null",
                                 GetParam().program, {Model("icosfera.asc")}),
                    Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForOutput(Prompt));
    ASSERT_TRUE(session.WaitForRawMode());
    session.Type(" ");
    session.SignalForeground(stop);
    usleep(300000);
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()))
        << "the terminal was left raw at the stop";
    session.SetTerminal(session.TerminalBefore());
    ASSERT_TRUE(session.WaitForRawMode());
    session.Type("\r");
    usleep(100000);
    session.Type("\x1b");
    const RunResult run = session.Finish();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
    PngImage last;
    ASSERT_TRUE(ReadPng((dir / "last.png").string(), last));
    fs::remove_all(dir);
    const auto drawnIn = [&last](uint8_t colour) {
      return std::count(last.pixels.begin(), last.pixels.end(), colour) > 0;
    };
    EXPECT_TRUE(drawnIn(127)) << "Enter did not reach the demo as Enter";  // the green ramp's top
    EXPECT_FALSE(drawnIn(63));                                             // the red one's
  }
}

// A terminal that hangs up (its emulator gone) while SIGHUP is ignored, as under nohup, has
// ended the keys, as the end of typed-ahead input has: at the prompt or in the demo, the run
// goes on to its end with the endless Esc. Headless it used to draw frames for ever at full
// speed, and the prompt to wake a hundred times a second for ever.
TEST_P(DemoTest, ATerminalThatHangsUpEndsTheKeys) {
  for (const bool inTheDemo : {false, true}) {
    SCOPED_TRACE(inTheDemo ? "in the demo" : "at the prompt");
    RunOptions options;
    options.hostTool = true;
    options.timeoutMs = 10000;
    Session session(
        "/bin/sh",
        ShellCommand("trap '' HUP; exec \"$@\"", GetParam().program, {Model("icosfera.asc")}),
        Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForOutput(Prompt));
    ASSERT_TRUE(session.WaitForRawMode());
    if (inTheDemo) {
      session.Type(" ");
      usleep(200000);
    }
    session.HangUp();
    const RunResult run = session.Finish();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(BothEditions, DemoTest, testing::ValuesIn(Editions),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the knot crosses itself the editions paint different faces on top: many pixels differ,
// not only the edges that neighbouring faces share.
TEST(Editions, PaintTheKnotDifferently) {
  const std::string keys = "s" + Filler(40);
  const std::vector<uint8_t> sorted = RunDemo(Editions[0], "nudo.asc", keys).frames.back().pixels;
  const std::vector<uint8_t> unsorted = RunDemo(Editions[1], "nudo.asc", keys).frames.back().pixels;
  ASSERT_EQ(sorted.size(), unsorted.size());
  size_t differing = 0;
  for (size_t i = 0; i < sorted.size(); ++i) differing += sorted[i] != unsorted[i];
  EXPECT_GT(differing, 640u);  // a hundredth of the screen
}

}  // namespace
