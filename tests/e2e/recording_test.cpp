// The demo recorded as an animated GIF, as a user records it: the same scripted run captured once
// frame by frame as numbered PNG images and once as a GIF, which must show at each 2/100-s step
// what the screen showed then, whichever way the run ends; and a program killed while recording
// leaves a GIF whose frames a reader takes whole, with nothing after its trailer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/gif_image.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Headless, graphics begin at time 0 and retrace n comes n frames later, in dot-clock units.
constexpr uint64_t FrameDots = 359200;
constexpr uint64_t RetraceDots = 1600;
constexpr uint64_t StepDots = 503500;  // 2/100 s
constexpr uint64_t HundredthDots = 251750;

const std::string Torus = MODELS_DIR "/toro.asc";

std::string Filler(size_t count) {
  return std::string(count, 'x');
}

struct Recorded {
  RunResult framesRun;
  std::vector<PngImage> frames;  // every frame shown, from f0001.png on
  RunResult gifRun;
  GifAnimation gif;
  std::string unreadable;  // why the GIF could not be read, or empty
};

// The start key, then `keys`, one a frame; after them the end of the input presses Esc.
Recorded Record(const std::string& keys) {
  const ScratchDirectory dir("recording");
  Recorded recorded;
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + dir.Path() + "/f%04d.png"});
  recorded.framesRun = Run(POLIVISTA_PATH, {Torus}, "x" + keys, options);
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%04d.png", n);
    PngImage frame;
    if (!ReadPng(dir.Path() + name, frame)) break;
    recorded.frames.push_back(frame);
  }
  const std::string gif = dir.Path() + "/demo.gif";
  options.env = HeadlessEnv({"PC_CAPTURE=" + gif});
  recorded.gifRun = Run(POLIVISTA_PATH, {Torus}, "x" + keys, options);
  if (!ReadGif(gif, recorded.gif, &recorded.unreadable) && recorded.unreadable.empty()) {
    recorded.unreadable = "unreadable";
  }
  return recorded;
}

// The screen at the k-th step shows the last retrace at or before it. Retrace 1 still shows the
// cleared screen, as the first frame is copied after it; retrace n >= 2 shows frame n - 1; the
// last frame, copied after the last retrace, is never shown.
void ExpectStepShows(const Recorded& recorded, uint64_t step) {
  const uint64_t retrace = step * StepDots / FrameDots;
  const std::vector<png_color>& palette = recorded.frames[0].palette;
  const std::vector<uint8_t> cleared(64000, 0);
  const std::vector<uint8_t>& indexes = retrace < 2 ? cleared : recorded.frames[retrace - 2].pixels;
  const GifFrame& shown = recorded.gif.ShownAt(static_cast<int>(2 * step));
  ASSERT_TRUE(shown.indexes == indexes) << "step " << step << ", retrace " << retrace;
  for (size_t i = 0; i < indexes.size(); ++i) {
    const png_color& colour = palette[indexes[i]];
    const uint8_t* rgb = &shown.rgb[3 * i];
    ASSERT_TRUE(rgb[0] == colour.red && rgb[1] == colour.green && rgb[2] == colour.blue)
        << "step " << step << ", pixel " << i;
  }
}

// Every pixel is black or a shade of the one primary, and some are not black.
bool ShadesOf(const GifFrame& frame, int primary) {
  bool lit = false;
  for (size_t i = 0; i < frame.rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (c != primary && frame.rgb[i + c] != 0) return false;
    }
    lit = lit || frame.rgb[i + primary] != 0;
  }
  return lit;
}

constexpr int Red = 0;
constexpr int Green = 1;

TEST(Recording, ShowsAtEachStepWhatTheScreenShowedWhicheverWayTheRunEnds) {
  const struct {
    const char* name;
    std::string keys;
    int exitCode;
  } runs[] = {
      // Enter is read after frame 32: from frame 33 on the torus is drawn in the green ramp.
      {"Esc", "s" + Filler(30) + "\r" + Filler(30), 0},
      {"Ctrl-Break", "s" + Filler(20) + "\x03", 255},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const Recorded recorded = Record(run.keys);
    EXPECT_EQ(recorded.framesRun.exitCode, run.exitCode);
    EXPECT_EQ(recorded.gifRun.exitCode, run.exitCode);
    EXPECT_EQ(recorded.gifRun.out, recorded.framesRun.out);
    EXPECT_EQ(recorded.gifRun.err, "");
    ASSERT_EQ(recorded.unreadable, "");
    ASSERT_GE(recorded.frames.size(), 10u);

    const GifAnimation& gif = recorded.gif;
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 200);
    EXPECT_EQ(gif.loops, 0);
    for (const GifFrame& frame : gif.frames) EXPECT_EQ(frame.disposal, 1);
    const uint64_t end = recorded.frames.size() * FrameDots + RetraceDots;
    EXPECT_EQ(gif.Length(), (end + HundredthDots - 1) / HundredthDots);
    for (uint64_t step = 0; step * StepDots < end; ++step) ExpectStepShows(recorded, step);
  }
}

TEST(Recording, ThePaletteChangesAfterEnter) {
  const Recorded recorded = Record("s" + Filler(30) + "\r" + Filler(30));
  ASSERT_EQ(recorded.unreadable, "");
  EXPECT_TRUE(ShadesOf(recorded.gif.ShownAt(20), Red));  // frame 13
  EXPECT_TRUE(ShadesOf(recorded.gif.frames.back(), Green));
}

bool WaitForSize(const fs::path& file, uintmax_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code error;
  while (fs::file_size(file, error) < size || error) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// On a terminal the frames run on without keys until the signal comes: as soon as the file is
// there, and once it holds some frames.
// A file the user may write in a directory the user may not: no temporary file can be made
// beside it, so each capture is written into the file itself, which stays the same file with
// its mode. Run as a user without privileges: root writes in any directory.
TEST(Recording, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
  if (!UnprivilegedUser()) GTEST_SKIP() << "no user other than root exists to run the program as";
  const UnprivilegedStage stage(POLIVISTA_PATH);
  ASSERT_EQ(stage.Problem(), "");
  const fs::path closed = fs::path(stage.Directory()) / "cerrada";
  fs::create_directory(closed);
  fs::copy_file(Torus, fs::path(stage.Directory()) / "toro.asc");
  const fs::perms everyone = fs::perms::owner_read | fs::perms::owner_write |
                             fs::perms::group_read | fs::perms::group_write |
                             fs::perms::others_read | fs::perms::others_write;
  // Closed to everyone, its owner too: the tests may run as the user the program runs as.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  for (const char* name : {"toma.png", "toma.gif"}) {
    const fs::path file = closed / name;
    fs::permissions(closed, fs::perms::owner_all);
    { std::ofstream(file) << "lo que habia"; }
    fs::permissions(file, everyone);
    struct stat before {};
    stat(file.c_str(), &before);
    fs::permissions(closed, readOnly);
    const RunResult run = stage.Run({"toro.asc"}, "x" + Filler(5), {"PC_CAPTURE=" + file.string()});
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;
    struct stat after {};
    stat(file.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
    EXPECT_EQ(fs::status(file).permissions(), everyone) << name;
    PngImage png;
    GifAnimation gif;
    EXPECT_TRUE(std::string(name).ends_with(".png") ? ReadPng(file, png) : ReadGif(file, gif))
        << name;
  }
  fs::permissions(closed, fs::perms::owner_all);
}

TEST(Recording, AProgramKilledWhileRecordingLeavesItsFramesWhole) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    for (const uintmax_t size : {1, 200000}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " at " + std::to_string(size) + " bytes");
      const ScratchDirectory dir("killed");
      const fs::path gif = dir.Path() + "/demo.gif";
      RunOptions options;
      options.env = HeadlessEnv({"PC_CAPTURE=" + gif.string()});
      Session session(POLIVISTA_PATH, {Torus}, Session::Input::Terminal, options);
      ASSERT_TRUE(session.WaitForOutput("para empezar...\r\n"));
      session.Type("xs");
      ASSERT_TRUE(WaitForSize(gif, size));
      session.Signal(signal);
      EXPECT_EQ(session.Finish().signal, signal);
      // Nothing after the trailer; SIGKILL in the middle of a frame's write may leave that frame
      // cut short and no trailer, the frames before it whole.
      std::ifstream in(gif, std::ios::binary);
      const GifLayout layout = LayOutGif({std::istreambuf_iterator<char>(in), {}});
      EXPECT_TRUE(layout.valid);
      EXPECT_GE(layout.wholeFrames, 1u);
      EXPECT_EQ(layout.bytesAfterTrailer, 0u);
      if (signal == SIGKILL && !layout.trailer) continue;
      GifAnimation animation;
      std::string reason;
      EXPECT_TRUE(ReadGif(gif, animation, &reason)) << reason;
      EXPECT_EQ(animation.frames.size(), layout.wholeFrames);
    }
  }
}

// The run of `keys` with PC_CAPTURE=`capture`, killed by SIGKILL `after` its start (or ended by
// itself before).
void RunKilled(const std::string& capture, const std::string& keys,
               std::chrono::microseconds after) {
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + capture});
  Session session(POLIVISTA_PATH, {Torus}, Session::Input::Pipe, options);
  session.Type(keys);
  session.CloseInput();
  std::this_thread::sleep_for(after);
  session.Stop(SIGKILL);
}

// SIGKILL at a random moment from the start to past the end of a run, thirty times for each way
// of capturing: what is left is the numbered images, each whole, or the GIF, its frames whole
// but for the one being written (cut short, with no trailer), with nothing after its trailer;
// nothing else is ever left in the directory.
TEST(Recording, AProgramKilledAtAnyMomentLeavesWholeCapturesAndNothingElse) {
  const std::string keys = "x" + Filler(100);
  std::minstd_rand random(20270104);
  for (const std::string name : {"f%d.png", "demo.gif"}) {
    SCOPED_TRACE(name);
    const ScratchDirectory timed("killed-timed");
    const auto started = std::chrono::steady_clock::now();
    RunOptions options;
    options.env = HeadlessEnv({"PC_CAPTURE=" + timed.Path() + "/" + name});
    ASSERT_EQ(::Run(POLIVISTA_PATH, {Torus}, keys, options).exitCode, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::uniform_int_distribution<long long> moment(0, took.count() * 5 / 4);
    for (int run = 0; run < 30; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      const ScratchDirectory dir("killed-at-random");
      RunKilled(dir.Path() + "/" + name, keys, std::chrono::microseconds(moment(random)));
      for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string file = entry.path().filename();
        if (name == "demo.gif") {
          ASSERT_EQ(file, "demo.gif");
          std::ifstream in(entry.path(), std::ios::binary);
          const GifLayout layout = LayOutGif({std::istreambuf_iterator<char>(in), {}});
          EXPECT_TRUE(layout.valid);
          EXPECT_GE(layout.wholeFrames, 1u);
          EXPECT_EQ(layout.bytesAfterTrailer, 0u);
          continue;
        }
        ASSERT_TRUE(file.starts_with("f") && file.ends_with(".png")) << file;
        PngImage image;
        EXPECT_TRUE(ReadPng(entry.path(), image)) << file;
      }
    }
  }
}

}  // namespace
