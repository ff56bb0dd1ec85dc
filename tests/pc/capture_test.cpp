#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/exit.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "pc/video.h"
#include "tests/support/png_image.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

uint8_t* Video() {
  return PcPointer(0xA000, 0);
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PcOutPort(PortDacWriteIndex, index);
  for (const uint8_t level : {red, green, blue}) PcOutPort(PortDacData, level);
}

// Reads the input status until a retrace has begun: one frame shown.
void ShowFrame() {
  while ((PcInPort(PortInputStatus) & StatusRetrace) == 0) {
  }
}

bool SamePixels(const PngImage& image, const uint8_t* video) {
  return image.pixels.size() == 64000 &&
         std::equal(image.pixels.begin(), image.pixels.end(), video);
}

// Writes beyond `bytes` fail with EFBIG instead of raising SIGXFSZ.
void LimitFileSize(rlim_t bytes) {
  rlimit limit{};
  limit.rlim_cur = bytes;
  limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_IGN);
}

class Capture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    dir_ = scratch_.Path();
    setenv("PC_VIDEO", "headless", 1);
  }
  void TearDown() override {
    unsetenv("PC_VIDEO");
    unsetenv("PC_CAPTURE");
  }
  void StartVideo(const std::string& capture) {
    setenv("PC_CAPTURE", capture.c_str(), 1);
    PcVideoStart();
  }
  ScratchDirectory scratch_{"capture"};
  fs::path dir_;
};

TEST_F(Capture, ScreenIsWrittenWhenGraphicsAreLeftOrTheProgramEnds) {
  for (const bool byEnding : {false, true}) {
    const fs::path shot = dir_ / (byEnding ? "ended.png" : "left.png");
    StartVideo(shot);
    PcBiosSetVideoMode(VideoModeGraphics);
    SetDacEntry(0, 0, 1, 32);
    SetDacEntry(1, 63, 31, 16);
    for (int i = 0; i < 64000; ++i) Video()[i] = static_cast<uint8_t>(i % 3);
    ShowFrame();
    EXPECT_FALSE(fs::exists(shot)) << "a single capture waits for the end of graphics";
    if (byEnding) {
      PcVideoStop();
    } else {
      PcBiosSetVideoMode(VideoModeText);
    }

    PngImage image;
    ASSERT_TRUE(ReadPng(shot, image)) << shot;
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.palette[0].red, 0);
    EXPECT_EQ(image.palette[0].green, 4);
    EXPECT_EQ(image.palette[0].blue, 130);
    EXPECT_EQ(image.palette[1].red, 255);
    EXPECT_EQ(image.palette[1].green, 125);
    EXPECT_EQ(image.palette[1].blue, 65);
    // 320 pixels across 4 units and 200 down 3: 80 and 66 2/3 a unit, in the ratio 6:5.
    EXPECT_EQ(image.pixelsPerUnitX, 6u);
    EXPECT_EQ(image.pixelsPerUnitY, 5u);
    EXPECT_EQ(image.unit, PNG_RESOLUTION_UNKNOWN);
    EXPECT_TRUE(SamePixels(image, Video()));
    PcVideoStop();
    PcBiosSetVideoMode(VideoModeText);
  }
}

TEST_F(Capture, NumberedImagesOnlyForPicturesThatChanged) {
  StartVideo(dir_ / "frame%d.png");
  PcBiosSetVideoMode(VideoModeGraphics);
  ShowFrame();  // the cleared screen is the baseline
  Video()[100] = 1;
  ShowFrame();  // 1
  ShowFrame();  // unchanged
  SetDacEntry(1, 63, 0, 0);
  ShowFrame();  // 2: the palette alone changed
  Video()[200] = 1;
  PcBiosSetVideoMode(VideoModeText);  // 3: the last picture, never shown at a retrace

  EXPECT_FALSE(fs::exists(dir_ / "frame0.png"));
  EXPECT_FALSE(fs::exists(dir_ / "frame4.png"));
  PngImage images[3];
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(ReadPng(dir_ / ("frame" + std::to_string(n) + ".png"), images[n - 1])) << n;
  }
  EXPECT_EQ(images[0].pixels[100], 1);
  EXPECT_EQ(images[0].palette[1].red, 0);
  EXPECT_EQ(images[1].palette[1].red, 255);
  EXPECT_EQ(images[1].pixels[200], 0);
  EXPECT_TRUE(SamePixels(images[2], Video()));
}

TEST_F(Capture, NamesWithOtherPercentSequencesAreRefused) {
  for (const char* name : {"a%s.png", "a%d%d.png", "100%.png", "%%d.png"}) {
    EXPECT_EXIT(StartVideo(dir_ / name), testing::ExitedWithCode(2), "PC_CAPTURE=.*%d") << name;
  }
}

TEST_F(Capture, UnwritableFileIsReportedAndLeavesTheExitCodeAlone) {
  const fs::path shot = dir_ / "missing" / "shot.png";
  EXPECT_EXIT(
      {
        StartVideo(shot);
        PcAtExit(PcVideoStop);
        PcBiosSetVideoMode(VideoModeGraphics);
        PcExit(0);
      },
      testing::ExitedWithCode(0),
      "PC_CAPTURE: no se pudo escribir .*missing/shot.png: No such file or directory");
}

TEST_F(Capture, FileCutShortByAFailedWriteIsRemoved) {
  const fs::path shot = dir_ / "shot.png";
  EXPECT_EXIT(
      {
        StartVideo(shot);
        PcAtExit(PcVideoStop);
        PcBiosSetVideoMode(VideoModeGraphics);
        LimitFileSize(600);  // fewer bytes than the palette alone, enough for the report
        PcExit(0);
      },
      testing::ExitedWithCode(0), "PC_CAPTURE: no se pudo escribir .*shot.png: File too large");
  EXPECT_FALSE(fs::exists(shot));
}

TEST(VideoSetting, UnknownValueAndUnavailableWindowEndTheProgram) {
  EXPECT_EXIT(
      {
        setenv("PC_VIDEO", "vga", 1);
        PcVideoStart();
      },
      testing::ExitedWithCode(2), "PC_VIDEO=vga.*PC_VIDEO=window.*PC_VIDEO=headless");
  EXPECT_EXIT(
      {
        setenv("PC_VIDEO", "window", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        PcVideoStart();
        PcKeyPressed();  // the first wait for a key needs the window
      },
      testing::ExitedWithCode(3), "No se puede abrir la ventana.*PC_VIDEO=headless");
}

}  // namespace
