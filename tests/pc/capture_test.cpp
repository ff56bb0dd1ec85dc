#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <clocale>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/capture/capture.h"
#include "pc/capture/gif.h"
#include "pc/capture/screen_changes.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/exit.h"
#include "pc/exit_signals.h"
#include "pc/host/publish.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "pc/video.h"
#include "tests/support/file_contents.h"
#include "tests/support/gif_image.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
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

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

enum class AtTheLimit { Fail, Die };

// A write that would pass `bytes` stops short of them, and the next one fails with EFBIG or, as
// the system does by default, kills the program with SIGXFSZ (dumping no core).
void LimitFileSize(rlim_t bytes, AtTheLimit then = AtTheLimit::Fail) {
  rlimit limit{};
  limit.rlim_cur = bytes;
  limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  if (then == AtTheLimit::Fail) {
    signal(SIGXFSZ, SIG_IGN);
  } else {
    const rlimit noCore{};
    setrlimit(RLIMIT_CORE, &noCore);
  }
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

TEST_F(Capture, ZeroPaddedNumbersKeepTheFramesInOrder) {
  StartVideo(dir_ / "f%03d.png");
  PcBiosSetVideoMode(VideoModeGraphics);
  Video()[0] = 1;
  ShowFrame();
  Video()[0] = 2;
  PcBiosSetVideoMode(VideoModeText);
  EXPECT_TRUE(fs::exists(dir_ / "f001.png"));
  EXPECT_TRUE(fs::exists(dir_ / "f002.png"));
  EXPECT_FALSE(fs::exists(dir_ / "f1.png"));
}

TEST_F(Capture, NamesWithOtherPercentSequencesAreRefused) {
  for (const char* name : {"a%s.png", "a%d%d.png", "100%.png", "%%d.png", "a%0d.png", "a%00d.png",
                           "a%010d.png", "a%04x.png", "a%04d%d.png", "run%d.gif", "100%.GIF"}) {
    EXPECT_EXIT(StartVideo(dir_ / name), testing::ExitedWithCode(2), "PC_CAPTURE=.*signo %")
        << name;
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

// ----- The names captures are written under -----

// One capture to `name` as a run makes it: graphics entered, a picture shown, graphics left.
void RunCapture(const fs::path& name) {
  setenv("PC_CAPTURE", name.c_str(), 1);
  PcVideoStart();
  PcBiosSetVideoMode(VideoModeGraphics);
  Video()[5 * 320 + 5] = 1;
  ShowFrame();
  ShowFrame();
  PcBiosSetVideoMode(VideoModeText);
  PcVideoStop();
}

// The same, and what it said on standard error.
std::string CaptureTo(const fs::path& name) {
  testing::internal::CaptureStderr();
  RunCapture(name);
  return testing::internal::GetCapturedStderr();
}

bool IsImage(const fs::path& file, const std::string& extension) {
  PngImage png;
  GifAnimation gif;
  return extension == ".png" ? ReadPng(file, png) : ReadGif(file, gif);
}

// A FIFO, a device or a directory under the name stays what it is: the capture is refused in
// one line and the run goes on. The device is reached through a link, as a GIF's name must end
// in .gif.
TEST_F(Capture, ANameThatIsNoFileIsRefusedAndTheRunGoesOn) {
  for (const std::string extension : {".png", ".gif"}) {
    const fs::path fifo = dir_ / ("tubo" + extension);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / ("carpeta" + extension);
    fs::create_directory(folder);
    const fs::path device = dir_ / ("nulo" + extension);
    fs::create_symlink("/dev/null", device);
    struct Case {
      fs::path name;
      const char* why;
      fs::file_type stays;
    } const cases[] = {
        {fifo, "es un FIFO, no un fichero", fs::file_type::fifo},
        {folder, "es un directorio, no un fichero", fs::file_type::directory},
        {device, "es un dispositivo, no un fichero", fs::file_type::character},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name.string());
      EXPECT_EQ(CaptureTo(c.name),
                "PC_CAPTURE: no se pudo escribir " + c.name.string() + ": " + c.why + "\n");
      EXPECT_EQ(fs::status(c.name).type(), c.stays);
      PcReset();
    }
  }
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"carpeta.gif", "carpeta.png", "nulo.gif",
                                                     "nulo.png", "tubo.gif", "tubo.png"}));
}

// A locale whose case rules make "I" the capital of a dotless i, so that the C library's
// comparisons without case take "GIF" for no "gif": the system's Turkish one, or one made from
// the system's sources into `directory` (LOCPATH). Empty, with the reason, when there is none.
std::string TurkishLocale(const fs::path& directory, std::string& reason) {
  for (const char* name : {"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) {
      std::setlocale(LC_CTYPE, "C");
      return name;
    }
  }
  const std::string made = (directory / "tr_TR.UTF-8").string();
  const std::string command = "timeout 60 localedef -i tr_TR -f UTF-8 '" + made + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    reason = "no Turkish locale is installed, and localedef cannot make one";
    return {};
  }
  setenv("LOCPATH", directory.c_str(), 1);
  return "tr_TR.UTF-8";
}

// The extension of a GIF is told in ASCII whatever the locale: under a Turkish one DEMO.GIF is
// recorded as a GIF, not written as a PNG under that name.
TEST_F(Capture, AGifIsToldByItsExtensionInAnyCaseWhateverTheLocale) {
  const ScratchDirectory locales("locales");
  std::string reason;
  const std::string turkish = TurkishLocale(locales.Path(), reason);
  if (turkish.empty()) GTEST_SKIP() << reason;
  for (const char* name : {"DEMO.GIF", "demo.gIf", "Demo.giF"}) {
    SCOPED_TRACE(name);
    const fs::path gif = dir_ / name;
    RunOptions options;
    options.timeoutMs = 10000;
    const RunResult run = RunFunction(
        [&] {
          if (std::setlocale(LC_ALL, turkish.c_str()) == nullptr) _exit(3);
          // The locale has the rule that made a plain comparison fail.
          if (strncasecmp("GIF", "gif", 3) == 0) _exit(4);
          RunCapture(gif);
        },
        {}, options);
    if (run.exitCode == 3) GTEST_SKIP() << "the locale " << turkish << " cannot be set";
    if (run.exitCode == 4) GTEST_SKIP() << turkish << " compares I and i as the same letter";
    ASSERT_EQ(run.exitCode, 0) << run.err;
    GifAnimation animation;
    std::string why;
    EXPECT_TRUE(ReadGif(gif, animation, &why)) << why;
  }
  unsetenv("LOCPATH");
}

// A stream is no file, even behind /dev/stdout; and a capture under the name of the file that
// standard output or standard error goes to would replace it and leave the console (or the
// reports) writing to a file no name leads to: both are refused, and the file keeps what the
// program writes to it. Standard output and error are pipes but where the case redirects one.
TEST_F(Capture, AStreamOrTheFileOfTheConsoleIsRefused) {
  struct Case {
    std::string name;
    int redirected;  // the descriptor sent to the file of that name, -1 for none
    std::string why;
  } const cases[] = {
      {"/dev/stdout", -1, "es un FIFO, no un fichero"},
      {"/dev/stderr", -1, "es un FIFO, no un fichero"},
      {(dir_ / "consola.png").string(), STDOUT_FILENO,
       "es el fichero de la salida estandar, que quedaria sin nombre"},
      {(dir_ / "consola.gif").string(), STDOUT_FILENO,
       "es el fichero de la salida estandar, que quedaria sin nombre"},
      {(dir_ / "errores.png").string(), STDERR_FILENO,
       "es el fichero de la salida de errores, que quedaria sin nombre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.timeoutMs = 10000;
    const RunResult run = RunFunction(
        [&] {
          if (c.redirected >= 0) {
            dup2(open(c.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), c.redirected);
          }
          RunCapture(c.name);
          std::fputs("la consola sigue\n", stdout);
        },
        {}, options);
    EXPECT_EQ(run.exitCode, 0);
    const std::string report = "PC_CAPTURE: no se pudo escribir " + c.name + ": " + c.why + "\n";
    const std::string out = c.redirected == STDOUT_FILENO ? ReadBytes(c.name) : run.out;
    const std::string err = c.redirected == STDERR_FILENO ? ReadBytes(c.name) : run.err;
    EXPECT_EQ(err, report);
    EXPECT_EQ(out, "la consola sigue\n");
  }
}

// Through a symbolic link the file it leads to is replaced whole, and made when it is missing;
// the link stays. A file replaced keeps its mode, here one only its owner may read. No temporary
// file is left.
TEST_F(Capture, ALinkIsWrittenThroughAndAReplacedFileKeepsItsMode) {
  for (const std::string extension : {".png", ".gif"}) {
    SCOPED_TRACE(extension);
    const fs::path target = dir_ / ("destino" + extension);
    std::ofstream(target) << "lo que habia";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = dir_ / ("enlace" + extension);
    fs::create_symlink(target.filename(), link);
    const fs::path dangling = dir_ / ("colgante" + extension);
    fs::create_symlink("nuevo" + extension, dangling);
    for (const fs::path& name : {link, dangling}) {
      EXPECT_EQ(CaptureTo(name), "") << name;
      EXPECT_TRUE(fs::is_symlink(name)) << name;
      EXPECT_TRUE(IsImage(name, extension)) << name;
      PcReset();
    }
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::read_symlink(link), target.filename());
    EXPECT_TRUE(fs::is_regular_file(dir_ / ("nuevo" + extension)));
  }
  EXPECT_EQ(Entries(dir_),
            (std::vector<std::string>{"colgante.gif", "colgante.png", "destino.gif", "destino.png",
                                      "enlace.gif", "enlace.png", "nuevo.gif", "nuevo.png"}));
}

// A signal that ends the program while a capture's temporary file waits for its rename takes it
// away.
TEST_F(Capture, AnEndingSignalRemovesTheTemporaryFile) {
  EXPECT_EXIT(
      {
        setenv("PC_CAPTURE", (dir_ / "toma.gif").c_str(), 1);
        PcVideoStart();
        PcExitOnSignals();
        HostPublishedFile file;
        HostPublishFailure failure;
        if (!HostPublishOpen(dir_ / "toma.png", HostPublishInPlace::Never, file, failure)) {
          std::_Exit(1);
        }
        if (write(file.fd, "a medias", 8) != 8) std::_Exit(1);
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{});
}

// ----- Animated GIF recordings -----

PcPicture Screen() {
  PcPicture picture;
  PcKeepPicture(picture, Video(), PcDacEntries());
  return picture;
}

void Fill(const PictureRect& area, uint8_t index) {
  for (int y = area.y; y < area.Bottom(); ++y) {
    for (int x = area.x; x < area.Right(); ++x) Video()[y * 320 + x] = index;
  }
}

uint8_t& Pixel(int x, int y) {
  return Video()[y * 320 + x];
}

// The frame shows the picture: its indexes, and their colours expanded from the DAC.
void ExpectShows(const GifFrame& frame, const PcPicture& picture) {
  std::vector<uint8_t> rgb;
  for (const uint8_t index : picture.pixels) {
    for (int c = 0; c < 3; ++c) rgb.push_back(PcDacLevelTo8Bit(picture.dac[3 * index + c]));
  }
  EXPECT_TRUE(std::equal(frame.indexes.begin(), frame.indexes.end(), picture.pixels));
  EXPECT_TRUE(frame.rgb == rgb);
}

// Graphics begin at the start of a retrace, so that retrace n comes n * 359200 dots later.
void EnterGraphicsAtARetrace() {
  ShowFrame();
  PcInPort(PortInputStatus);  // out of the retrace: time moves to the next one's start
  PcBiosSetVideoMode(VideoModeGraphics);
}

uint64_t HundredthsRoundedUp(uint64_t dots) {
  return (dots + 251749) / 251750;
}

TEST_F(Capture, RecordingShowsTheScreenAtEachStepOfTwoHundredths) {
  const fs::path gif = dir_ / "run.gif";
  StartVideo(gif);
  EnterGraphicsAtARetrace();
  // Step k, k * 503500 dots in, shows retrace k * 503500 / 359200: 0, 1, 2, 4, 5 and 7. Retraces
  // 3 and 6 fall between steps; 8 comes after the last step. Step 0 comes with retrace 0, which
  // has already shown its picture then.
  SetDacEntry(1, 63, 0, 0);
  Pixel(1, 1) = 1;
  const PcPicture first = Screen();
  ShowFrame();                   // 0
  SetDacEntry(200, 10, 20, 30);  // an entry no pixel shows: the picture looks the same
  ShowFrame();                   // 1
  Fill({10, 5, 11, 4}, 1);
  const PcPicture rectangle = Screen();
  ShowFrame();  // 2
  Pixel(100, 100) = 2;
  ShowFrame();               // 3
  SetDacEntry(1, 0, 63, 0);  // index 1 turns green
  const PcPicture recoloured = Screen();
  ShowFrame();  // 4
  for (int i = 0; i < 64000; ++i) Video()[i] = static_cast<uint8_t>(i % 255 + 1);
  Pixel(100, 100) = 0;  // 0 where 2 was: every one of the 256 indexes is drawn
  const PcPicture everyIndex = Screen();
  ShowFrame();  // 5
  const uint8_t before = Pixel(50, 50);
  Pixel(50, 50) = 9;
  ShowFrame();  // 6
  Pixel(50, 50) = before;
  Pixel(60, 60) = 200;
  const PcPicture onePixel = Screen();
  ShowFrame();  // 7
  Pixel(70, 70) = 5;
  ShowFrame();                        // 8
  PcBiosSetVideoMode(VideoModeText);  // 8 * 359200 + 1600 dots in: 12 hundredths, rounded up

  GifAnimation animation;
  std::string reason;
  ASSERT_TRUE(ReadGif(gif, animation, &reason)) << reason;
  EXPECT_EQ(animation.width, 320);
  EXPECT_EQ(animation.height, 200);
  EXPECT_EQ(animation.loops, 0);
  EXPECT_EQ(animation.colourResolution, 6);
  EXPECT_EQ(animation.aspectByte, 38);
  const struct {
    const PcPicture& picture;
    int delay;
    PictureRect area;
    bool ownColours;
    bool transparent;
  } expected[] = {
      {first, 4, {0, 0, 320, 200}, false, false},
      {rectangle, 2, {10, 5, 11, 4}, false, true},
      // The recoloured pixels of index 1 and the pixel drawn at retrace 3; entry 1 is not the
      // global table's any more.
      {recoloured, 2, {1, 1, 100, 100}, true, true},
      {everyIndex, 2, {0, 0, 320, 200}, true, false},
      // Entry 200 has the global table's colour: the first frame took the DAC of step 1, which
      // looked the same.
      {onePixel, 2, {60, 60, 1, 1}, false, true},
  };
  ASSERT_EQ(animation.frames.size(), std::size(expected));
  for (size_t n = 0; n < std::size(expected); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const GifFrame& frame = animation.frames[n];
    const auto& e = expected[n];
    ExpectShows(frame, e.picture);
    EXPECT_EQ(frame.delay, e.delay);
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
    EXPECT_EQ(frame.left, e.area.x);
    EXPECT_EQ(frame.top, e.area.y);
    EXPECT_EQ(frame.width, e.area.width);
    EXPECT_EQ(frame.height, e.area.height);
    EXPECT_EQ(frame.ownColours, e.ownColours);
    EXPECT_EQ(frame.transparent >= 0, e.transparent);
  }
}

TEST_F(Capture, AStillScreenLongerThanOneDelayHoldsGoesOnInFramesThatChangeNothing) {
  const fs::path gif = dir_ / "run.gif";
  StartVideo(gif);
  const uint64_t start = PcClockNow();
  PcBiosSetVideoMode(VideoModeGraphics);
  Pixel(3, 4) = 1;
  SetDacEntry(1, 63, 63, 63);
  const PcPicture still = Screen();
  ShowFrame();
  PcClockAdvanceTo(PcClockNow() + 1400ULL * 25175000);  // 1400 s, beyond 2 x 655.35 s
  const uint64_t end = PcClockNow();
  PcBiosSetVideoMode(VideoModeText);

  GifAnimation animation;
  ASSERT_TRUE(ReadGif(gif, animation));
  EXPECT_EQ(animation.Length(), HundredthsRoundedUp(end - start));
  ASSERT_GE(animation.frames.size(), 3u);
  for (const GifFrame& frame : animation.frames) EXPECT_LE(frame.delay, 65535);
  ExpectShows(animation.frames.back(), still);
}

// The last frame never lasts a single hundredth, which players show as ten: it takes what it
// lacks from the frame before when that one can spare it, and otherwise the recording is one
// hundredth longer than the stay. Times are in hundredths from the start; `changeAt` is the
// retrace that shows a second picture (0: none).
TEST(GifLastFrame, LastsAtLeastTwoHundredths) {
  struct Case {
    int changeAt;
    int end;
    std::vector<int> delays;
  } const cases[] = {
      {0, 1, {2}},     // one picture, 1/100 s: a hundredth longer
      {4, 5, {3, 2}},  // 4 + 1: the first gives one, the length stays
      {2, 3, {2, 2}},  // 2 + 1: the first cannot spare one, a hundredth longer
      {2, 4, {2, 2}},  // already long enough
      {6, 7, {5, 2}},  // from a frame of three steps
  };
  constexpr uint64_t Hundredth = 251750;
  const ScratchDirectory scratch("gif-last");
  const std::string path = (fs::path(scratch.Path()) / "last.gif").string();
  uint8_t pixels[64000] = {};
  const uint8_t dac[768] = {0, 0, 0, 63, 63, 63};
  for (const Case& c : cases) {
    SCOPED_TRACE("change at " + std::to_string(c.changeAt) + ", end at " + std::to_string(c.end));
    pixels[0] = 0;
    GifRecorder recorder;
    recorder.Begin(path, pixels, dac, 0);
    if (c.changeAt > 0) {
      pixels[0] = 1;
      ASSERT_TRUE(recorder.Retrace(pixels, dac, c.changeAt * Hundredth));
    }
    ASSERT_TRUE(recorder.End(c.end * Hundredth));
    GifAnimation animation;
    ASSERT_TRUE(ReadGif(path, animation));
    std::vector<int> delays;
    for (const GifFrame& frame : animation.frames) delays.push_back(frame.delay);
    EXPECT_EQ(delays, c.delays);
  }
}

// After the program has kept the screen still, a retrace that comes exactly at a step shows its
// picture from that step on.
TEST_F(Capture, ARetraceThatFallsOnAStepIsShownAtIt) {
  const fs::path gif = dir_ / "run.gif";
  StartVideo(gif);
  ShowFrame();  // time is at the end of a retrace
  const uint64_t start = PcClockNow();
  PcBiosSetVideoMode(VideoModeGraphics);
  Pixel(0, 0) = 1;
  ShowFrame();
  // The 1783rd retrace after the one that has just ended begins at step 1272:
  // 1783 * 359200 - 1600 = 1272 * 503500.
  PcClockAdvanceTo(start + 1272 * 503500 - 1);
  Pixel(0, 0) = 2;
  ShowFrame();
  ASSERT_EQ(PcClockNow(), start + 1272 * 503500 + 1600);
  ShowFrame();
  PcBiosSetVideoMode(VideoModeText);

  GifAnimation animation;
  ASSERT_TRUE(ReadGif(gif, animation));
  EXPECT_EQ(animation.ShownAt(2 * 1271).At(0, 0), 1);
  EXPECT_EQ(animation.ShownAt(2 * 1272).At(0, 0), 2);
}

TEST_F(Capture, ARunTimeErrorInGraphicsLeavesAWholeRecording) {
  const fs::path gif = dir_ / "run.gif";
  EXPECT_EXIT(
      {
        StartVideo(gif);
        PcAtExit(PcVideoStop);
        EnterGraphicsAtARetrace();
        for (int n = 0; n < 10; ++n) {
          Pixel(n, n) = 1;
          ShowFrame();
        }
        PcRunError(PcErrorDivisionByZero, __builtin_return_address(0));
      },
      testing::ExitedWithCode(PcErrorDivisionByZero), "");
  GifAnimation animation;
  std::string reason;
  ASSERT_TRUE(ReadGif(gif, animation, &reason)) << reason;
  // 9 * 359200 + 1600 dots: 13 hundredths. The last step, 6 * 503500 dots in, shows retrace 8,
  // for the one hundredth left: it lasts two, as the frame before cannot spare one.
  EXPECT_EQ(animation.Length(), 14);
  EXPECT_EQ(animation.frames.back().delay, 2);
  EXPECT_EQ(animation.frames.back().At(8, 8), 1);
  EXPECT_EQ(animation.frames.back().At(9, 9), 0);
}

// Noise at every retrace: each frame is a whole screen that hardly compresses.
void ShowNoise(int frames) {
  std::minstd_rand noise(1);
  for (int n = 0; n < frames; ++n) {
    for (int i = 0; i < 64000; ++i) Video()[i] = static_cast<uint8_t>(noise());
    ShowFrame();
  }
}

// Whenever a reader copies the file while the program records, it gets a whole GIF: the frames
// written so far, their trailer, and nothing after it. There is no file until the first frame
// is complete.
TEST_F(Capture, ARecordingIsAWholeGifOnDiskBetweenItsFrames) {
  const fs::path gif = dir_ / "run.gif";
  StartVideo(gif);
  EnterGraphicsAtARetrace();
  std::minstd_rand noise(2);
  size_t framesBefore = 0;
  for (int retrace = 0; retrace < 12; ++retrace) {
    SCOPED_TRACE("retrace " + std::to_string(retrace));
    for (int i = 0; i < 64000; i += 7) Video()[i] = static_cast<uint8_t>(noise());
    ShowFrame();
    if (!fs::exists(gif)) {  // the first frame is not complete yet
      EXPECT_EQ(framesBefore, 0u);
      continue;
    }
    const GifLayout layout = LayOutGif(ReadBytes(gif));
    EXPECT_TRUE(layout.valid);
    EXPECT_TRUE(layout.trailer);
    EXPECT_EQ(layout.bytesAfterTrailer, 0u);
    EXPECT_GE(layout.wholeFrames, std::max<size_t>(framesBefore, 1));
    framesBefore = layout.wholeFrames;
  }
  PcBiosSetVideoMode(VideoModeText);
  GifAnimation animation;
  ASSERT_TRUE(ReadGif(gif, animation));
  EXPECT_EQ(animation.frames.size(), LayOutGif(ReadBytes(gif)).wholeFrames);
  EXPECT_GT(animation.frames.size(), 5u);
}

// Killed in the middle of writing a frame, the program leaves the GIF as it stood before it,
// with nothing after its trailer.
TEST_F(Capture, AProgramKilledWhileWritingAFrameLeavesTheFramesBefore) {
  for (const rlim_t limit : {4096, 70000, 300000}) {
    SCOPED_TRACE(limit);
    const fs::path gif = dir_ / "run.gif";
    EXPECT_EXIT(
        {
          StartVideo(gif);
          PcExitOnSignals();
          PcBiosSetVideoMode(VideoModeGraphics);
          LimitFileSize(limit, AtTheLimit::Die);
          ShowNoise(40);
          PcExit(0);
        },
        testing::KilledBySignal(SIGXFSZ), "");
    GifAnimation animation;
    std::string reason;
    ASSERT_TRUE(ReadGif(gif, animation, &reason)) << reason;
    EXPECT_GE(animation.frames.size(), 1u);
    const GifLayout layout = LayOutGif(ReadBytes(gif));
    EXPECT_TRUE(layout.trailer);
    EXPECT_EQ(layout.bytesAfterTrailer, 0u);
    EXPECT_EQ(layout.wholeFrames, animation.frames.size());
    EXPECT_LT(fs::file_size(gif), limit) << "the frame cut at the limit is gone";
  }
}

// The report comes once, the exit code is the program's, and what is left is a whole GIF of the
// frames written before the failure, or nothing.
TEST_F(Capture, ARecordingThatCannotBeWrittenIsReportedOnce) {
  const struct {
    const char* name;
    std::string file;
    rlim_t limit;  // the largest file the system lets the program write
    const char* reason;
    size_t framesLeft;
  } cases[] = {
      {"no directory", "falta/run.gif", RLIM_INFINITY, "No such file or directory", 0},
      {"too small for the first frame", "run.gif", 500, "File too large", 0},
      // The cleared screen fits; the first screen of noise does not.
      {"full after the first frame", "run.gif", 8192, "File too large", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path gif = dir_ / c.file;
    EXPECT_EXIT(
        {
          StartVideo(gif);
          PcBiosSetVideoMode(VideoModeGraphics);
          LimitFileSize(c.limit);
          ShowFrame();
          ShowNoise(20);
          PcExit(0);
        },
        testing::ExitedWithCode(0),
        "^PC_CAPTURE: no se pudo escribir [^\n]*" + c.file + ": " + c.reason + "\n$");
    GifAnimation animation;
    EXPECT_EQ(ReadGif(gif, animation), c.framesLeft > 0);
    EXPECT_EQ(animation.frames.size(), c.framesLeft);
    const auto files = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    EXPECT_EQ(files, c.framesLeft > 0 ? 1 : 0) << "no temporary file is left behind";
  }
}

// What graphics last ended on, as the end watch was told.
const uint8_t* endedOn = nullptr;

TEST_F(Capture, APictureOrARecordingAskedForWhileTheProgramRuns) {
  PcCaptureWatchEnds([](const uint8_t* videoMemory, const uint8_t*) { endedOn = videoMemory; });
  PcVideoStart();  // no PC_CAPTURE: only what is asked for is written
  EXPECT_FALSE(PcCaptureShownPicture((dir_ / "text.png").c_str())) << "no graphics, no picture";
  EXPECT_NE(PcCaptureRecord((dir_ / "run.png").c_str()), nullptr) << "a recording is a .gif";

  // A recording asked for in text mode begins with graphics.
  const fs::path fromTheStart = dir_ / "from-the-start.gif";
  ASSERT_EQ(PcCaptureRecord(fromTheStart.c_str()), nullptr);
  EnterGraphicsAtARetrace();
  SetDacEntry(1, 63, 0, 0);
  Fill({0, 0, 10, 10}, 1);
  const PcPicture firstSquare = Screen();
  for (int frame = 1; frame < 5; ++frame) {
    ShowFrame();
    Fill({frame * 10, 0, 10, 10}, 1);
  }
  for (int frame = 0; frame < 3; ++frame) ShowFrame();  // long enough for a step to show it
  const PcPicture drawn = Screen();
  const fs::path shot = dir_ / "shot.png";
  ASSERT_TRUE(PcCaptureShownPicture(shot.c_str()));
  PngImage image;
  ASSERT_TRUE(ReadPng(shot, image));
  EXPECT_TRUE(SamePixels(image, Video()));
  EXPECT_EQ(image.palette[1].red, 255);

  // One asked for in graphics begins at the next retrace, and the one before it ends.
  const fs::path fromNow = dir_ / "from-now.gif";
  ASSERT_EQ(PcCaptureRecord(fromNow.c_str()), nullptr);
  ShowFrame();
  ShowFrame();
  Fill({0, 100, 320, 100}, 1);
  for (int frame = 0; frame < 4; ++frame) ShowFrame();
  const PcPicture half = Screen();
  PcCaptureRecordEnd();
  EXPECT_TRUE(PcCaptureShownPicture(shot.c_str())) << "graphics are still shown";
  PcBiosSetVideoMode(VideoModeText);
  EXPECT_EQ(endedOn, Video());
  EXPECT_FALSE(PcCaptureShownPicture((dir_ / "after.png").c_str()));
  EXPECT_FALSE(fs::exists(dir_ / "text.png") || fs::exists(dir_ / "run.png") ||
               fs::exists(dir_ / "after.png"));

  const struct {
    fs::path gif;
    const PcPicture& first;
    const PcPicture& last;
  } recordings[] = {{fromTheStart, firstSquare, drawn}, {fromNow, drawn, half}};
  for (const auto& r : recordings) {
    SCOPED_TRACE(r.gif.filename().string());
    GifAnimation animation;
    std::string reason;
    ASSERT_TRUE(ReadGif(r.gif, animation, &reason)) << reason;
    ASSERT_GE(animation.frames.size(), 2u);
    ExpectShows(animation.frames.front(), r.first);
    ExpectShows(animation.frames.back(), r.last);
  }
  PcCaptureWatchEnds(nullptr);
  PcVideoStop();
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
