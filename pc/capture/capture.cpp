#include "pc/capture/capture.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/capture/gif.h"
#include "pc/capture/gif_file.h"
#include "pc/capture/screen_changes.h"
#include "pc/clock.h"
#include "pc/exit.h"
#include "pc/host/host_text.h"
#include "pc/host/publish.h"
#include "pc/host/publish_streams.h"
#include "pc/host/trap_guard.h"
#include "pc/screen.h"

namespace {

// A 4:3 screen of 320x200 has pixels 5 wide by 6 tall: 6 pixels a unit across, 5 down.
constexpr png_uint_32 PixelsPerUnitX = 6;
constexpr png_uint_32 PixelsPerUnitY = 5;

enum class CaptureKind { Off, Single, Numbered, Animated };

CaptureKind kind = CaptureKind::Off;
std::string nameBefore;  // the name, or for numbered captures the text around its %d or %0Nd
std::string nameAfter;
size_t numberWidth = 0;  // N of %0Nd: the number has at least N digits, zeros in front
int nextNumber = 1;

PcPicture lastWritten;
GifRecorder recorder;

// The screen while graphics are shown (null in text mode), and who is told when they end.
const uint8_t* shownPixels = nullptr;
const uint8_t* shownDac = nullptr;
void (*endWatch)(const uint8_t*, const uint8_t*) = nullptr;

struct WriteFailure {
  char message[256];
  jmp_buf resume;
};

void SetReason(WriteFailure& failure, const char* reason) {
  std::snprintf(failure.message, sizeof failure.message, "%s", reason);
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
  // A failed write of the file leaves its reason in errno; libpng's own text is the fallback.
  SetReason(*failure, errno != 0 ? std::strerror(errno) : message);
  std::longjmp(failure->resume, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ExpandPalette(const uint8_t* dac, png_color (&palette)[DacEntries]) {
  for (int i = 0; i < DacEntries; ++i) {
    const PcRgb colour = PcDacRgb(dac, i);
    palette[i] = {colour.red, colour.green, colour.blue};
  }
}

// libpng reports errors by a long jump back here: nothing in this frame has a destructor.
bool EncodePng(FILE* file, const uint8_t* pixels, const uint8_t* dac, WriteFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    SetReason(failure, std::strerror(ENOMEM));
    return false;
  }
  if (setjmp(failure.resume) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color palette[DacEntries];
  ExpandPalette(dac, palette);
  png_init_io(png, file);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, DacEntries);
  png_set_pHYs(png, info, PixelsPerUnitX, PixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < ScreenHeight; ++y) png_write_row(png, pixels + y * ScreenWidth);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Published whole under the name, or not at all: a file that could not be written whole is
// removed.
bool WriteFile(const std::string& path, const uint8_t* pixels, const uint8_t* dac,
               WriteFailure& failure) {
  HostPublishFailure published;
  const bool written = HostPublishThroughStream(path, published, [&](FILE* file) {
    errno = 0;
    return EncodePng(file, pixels, dac, failure);
  });
  if (!written && published.refusal != HostPublishRefusal::None) {
    SetReason(failure, HostPublishReason(published));
  }
  return written;
}

// A capture that could not be written is said once, and capturing ends.
void CheckWritten(bool written, const std::string& path, const char* reason) {
  if (written) return;
  std::fprintf(stderr, "PC_CAPTURE: no se pudo escribir %s: %s\n",
               PcHostTextFor(STDERR_FILENO, path).c_str(), reason);
  kind = CaptureKind::Off;
}

void Write(const std::string& path, const uint8_t* pixels, const uint8_t* dac) {
  PcTrapGuard guard;
  WriteFailure failure{};
  CheckWritten(WriteFile(path, pixels, dac, failure), path, failure.message);
}

void Shown(const uint8_t* pixels, const uint8_t* dac) {
  shownPixels = pixels;
  shownDac = dac;
}

std::string Numbered(int number) {
  const std::string digits = std::to_string(number);
  const size_t zeros = numberWidth > digits.size() ? numberWidth - digits.size() : 0;
  return nameBefore + std::string(zeros, '0') + digits + nameAfter;
}

void WriteNumberedIfNew(const uint8_t* pixels, const uint8_t* dac) {
  if (PcChangedArea(lastWritten, pixels, dac).Empty()) return;
  PcKeepPicture(lastWritten, pixels, dac);
  Write(Numbered(nextNumber++), pixels, dac);
}

void RecordRetrace(const uint8_t* pixels, const uint8_t* dac) {
  PcTrapGuard guard;
  const bool written = recorder.Retrace(pixels, dac, PcClockNow());
  CheckWritten(written, nameBefore, recorder.Failure());
}

void EndRecording() {
  PcTrapGuard guard;
  const bool written = recorder.End(PcClockNow());
  CheckWritten(written, nameBefore, recorder.Failure());
}

// In ASCII whatever the locale: under a Turkish one, the case rules of the C library make "I"
// the capital of a dotless i, and "DEMO.GIF" no GIF.
bool EndsWithGif(const std::string& name) {
  constexpr std::string_view Gif = ".gif";
  if (name.size() < Gif.size()) return false;
  const std::string_view end = std::string_view(name).substr(name.size() - Gif.size());
  return std::equal(end.begin(), end.end(), Gif.begin(), [](char c, char lower) {
    return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
  });
}

// An ending signal takes away what a capture would leave half made.
void OnEndingSignal() {
  HostPublishRemovePending();
  GifFileRestoreOnSignal();
}

// The length of the number's form at `at`: "%d" or "%0Nd" with N from 1 to 9; 0 for any other.
size_t NumberFormLength(const std::string& name, size_t at) {
  if (name.compare(at, 2, "%d") == 0) return 2;
  const bool zeroPadded = name.size() >= at + 4 && name[at + 1] == '0' && name[at + 2] >= '1' &&
                          name[at + 2] <= '9' && name[at + 3] == 'd';
  return zeroPadded ? 4 : 0;
}

// Captures from now on go to `name`: null, or the reason it cannot be used.
const char* ChooseName(const char* name) {
  const std::string text = name;
  const size_t percent = text.find('%');
  nameBefore = text;
  nameAfter.clear();
  numberWidth = 0;
  nextNumber = 1;
  if (EndsWithGif(text)) {
    if (percent != std::string::npos) {
      return "un GIF se graba en un solo fichero: el nombre no puede llevar el signo %";
    }
    kind = CaptureKind::Animated;
    return nullptr;
  }
  if (percent == std::string::npos) {
    kind = CaptureKind::Single;
    return nullptr;
  }
  const size_t form = NumberFormLength(text, percent);
  if (form == 0 || text.find('%', percent + form) != std::string::npos) {
    return "fuera de un solo %d o %0Nd (N de 1 a 9), el nombre no puede llevar el signo % (con "
           "%d se escribe un fichero por cuadro: 1, 2, 3...; con %04d: 0001, 0002, 0003...)";
  }
  kind = CaptureKind::Numbered;
  nameBefore = text.substr(0, percent);
  nameAfter = text.substr(percent + form);
  if (form == 4) numberWidth = static_cast<size_t>(text[percent + 2] - '0');
  return nullptr;
}

}  // namespace

const char* PcCaptureStart(const char* name) {
  PcAtExit(OnEndingSignal, PcExitSafety::SignalSafe);
  return ChooseName(name);
}

void PcCaptureStop() {
  kind = CaptureKind::Off;
  Shown(nullptr, nullptr);
}

// A mode set while graphics are already on clears the screen: the recording goes on and shows it
// at the next retrace.
void PcCaptureBegin(const uint8_t* videoMemory, const uint8_t* dac) {
  Shown(videoMemory, dac);
  if (kind == CaptureKind::Numbered) PcKeepPicture(lastWritten, videoMemory, dac);
  if (kind == CaptureKind::Animated && !recorder.Recording()) {
    recorder.Begin(nameBefore, videoMemory, dac, PcClockNow());
  }
}

void PcCaptureFrame(const uint8_t* videoMemory, const uint8_t* dac) {
  Shown(videoMemory, dac);
  if (kind == CaptureKind::Numbered) WriteNumberedIfNew(videoMemory, dac);
  if (kind == CaptureKind::Animated) RecordRetrace(videoMemory, dac);
}

void PcCaptureEnd(const uint8_t* videoMemory, const uint8_t* dac) {
  if (kind == CaptureKind::Numbered) WriteNumberedIfNew(videoMemory, dac);
  if (kind == CaptureKind::Single) Write(nameBefore, videoMemory, dac);
  if (kind == CaptureKind::Animated) EndRecording();
  if (endWatch != nullptr) endWatch(videoMemory, dac);
  Shown(nullptr, nullptr);
}

bool PcCaptureShownPicture(const char* name) {
  if (shownPixels == nullptr) return false;
  PcTrapGuard guard;
  WriteFailure failure{};
  if (WriteFile(name, shownPixels, shownDac, failure)) return true;
  std::fprintf(stderr, "PC_CAPTURE: no se pudo escribir %s: %s\n",
               PcHostTextFor(STDERR_FILENO, name).c_str(), failure.message);
  return false;
}

const char* PcCaptureRecord(const char* name) {
  if (!EndsWithGif(name)) return "una grabación se guarda en un fichero .gif";
  PcCaptureRecordEnd();
  if (const char* problem = ChooseName(name)) return problem;
  if (shownPixels != nullptr) recorder.Begin(nameBefore, shownPixels, shownDac, PcClockNow());
  return nullptr;
}

void PcCaptureRecordEnd() {
  if (kind == CaptureKind::Animated && recorder.Recording()) EndRecording();
  kind = CaptureKind::Off;
}

void PcCaptureWatchEnds(void (*watch)(const uint8_t* videoMemory, const uint8_t* dac)) {
  endWatch = watch;
}
