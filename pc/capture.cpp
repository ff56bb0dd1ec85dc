/*
 * Writes screens with their palette as indexed PNG files. PcCaptureStart parses the name and picks
 * one of two modes: a single picture, written by PcCaptureEnd, or a numbered one for each frame
 * that looks different from the last one remembered. PcCaptureBegin has to come before the first
 * numbered frame, as it sets the picture which that frame is compared with. A write that fails is
 * reported on stderr and turns capturing off until the next PcCaptureStart.
 */
#include "pc/capture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/host_code.h"
#include "pc/screen.h"

namespace {

// A 4:3 screen of 320x200 has pixels 5 wide by 6 tall: 6 pixels a unit across, 5 down.
constexpr png_uint_32 PixelsPerUnitX = 6;
constexpr png_uint_32 PixelsPerUnitY = 5;

enum class CaptureKind { Off, Single, Numbered };

CaptureKind kind = CaptureKind::Off;
std::string nameBefore;  // the name, or for numbered captures the text around its %d
std::string nameAfter;
int nextNumber = 1;

struct Picture {
  uint8_t pixels[SurfaceSize];
  uint8_t dac[DacSize];
};
Picture lastWritten;

// Passed to libpng as its error pointer, so that OnPngError finds here both where to put the
// reason and where to jump back to.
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
  // libpng requires an error handler that does not return, hence the jump to the setjmp in
  // EncodePng.
  std::longjmp(failure->resume, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ExpandPalette(const uint8_t* dac, png_color (&palette)[DacEntries]) {
  for (int i = 0; i < DacEntries; ++i) {
    const uint8_t* entry = dac + i * 3;
    palette[i] = {PcDacLevelTo8Bit(entry[0]), PcDacLevelTo8Bit(entry[1]),
                  PcDacLevelTo8Bit(entry[2])};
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
  // png and info are set before setjmp and not changed between it and a jump, so their values are
  // still defined when one lands here.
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
  // 320 / 6 by 200 / 5 is 53.3 by 40 units, which is 4:3; the unit is left unknown, so only the
  // ratio counts.
  png_set_pHYs(png, info, PixelsPerUnitX, PixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < ScreenHeight; ++y) png_write_row(png, pixels + y * ScreenWidth);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool IsRegularFile(FILE* file) {
  struct stat status {};
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

// A file that could not be written whole is removed; a device such as /dev/full is left alone.
bool WriteFile(const std::string& path, const uint8_t* pixels, const uint8_t* dac,
               WriteFailure& failure) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    SetReason(failure, std::strerror(errno));
    return false;
  }
  const bool regular = IsRegularFile(file);
  // Cleared so that OnPngError does not take an older call's errno for the reason of this failure.
  errno = 0;
  bool written = EncodePng(file, pixels, dac, failure);
  // Buffered bytes may reach the disk only at fclose, so a full disk can first show here; a reason
  // already set by EncodePng is kept.
  if (std::fclose(file) != 0 && written) {
    SetReason(failure, std::strerror(errno));
    written = false;
  }
  if (!written && regular) std::remove(path.c_str());
  return written;
}

bool WritePng(const std::string& path, const uint8_t* pixels, const uint8_t* dac) {
  PcHostCode host;
  WriteFailure failure{};
  const bool written = WriteFile(path, pixels, dac, failure);
  if (!written) {
    std::fprintf(stderr, "PC_CAPTURE: no se pudo escribir %s: %s\n", path.c_str(), failure.message);
  }
  return written;
}

void Write(const std::string& path, const uint8_t* pixels, const uint8_t* dac) {
  if (!WritePng(path, pixels, dac)) kind = CaptureKind::Off;
}

// Two pictures look the same when their pixels are and so are the colours of the entries those
// pixels use: a palette loaded onto a black screen shows nothing new.
bool SameAsLastWritten(const uint8_t* pixels, const uint8_t* dac) {
  if (std::memcmp(lastWritten.pixels, pixels, SurfaceSize) != 0) return false;
  bool used[DacEntries] = {};
  // Marks only the entries on screen: with all pixels 0, a change to entry 7 makes no new picture.
  for (int i = 0; i < SurfaceSize; ++i) used[pixels[i]] = true;
  for (int entry = 0; entry < DacEntries; ++entry) {
    if (used[entry] && std::memcmp(lastWritten.dac + 3 * entry, dac + 3 * entry, 3) != 0) {
      return false;
    }
  }
  return true;
}

void Remember(const uint8_t* pixels, const uint8_t* dac) {
  std::memcpy(lastWritten.pixels, pixels, SurfaceSize);
  std::memcpy(lastWritten.dac, dac, DacSize);
}

void WriteNumberedIfNew(const uint8_t* pixels, const uint8_t* dac) {
  // Returning before nextNumber moves keeps skipped frames from leaving gaps in the file numbers.
  if (SameAsLastWritten(pixels, dac)) return;
  Remember(pixels, dac);
  Write(nameBefore + std::to_string(nextNumber++) + nameAfter, pixels, dac);
}

}  // namespace

const char* PcCaptureStart(const char* name) {
  const std::string text = name;
  const size_t number = text.find("%d");
  const size_t firstPercent = text.find('%');
  // Accepts either no % or just the one of %d: a%b%d fails because its first % is not that of %d,
  // and %d% fails in the second search.
  if (firstPercent != std::string::npos &&
      (firstPercent != number || text.find('%', number + 2) != std::string::npos)) {
    return "fuera de un solo %d, el nombre no puede llevar el signo % (con %d se escribe un "
           "fichero por cuadro: 1, 2, 3...)";
  }
  if (number == std::string::npos) {
    kind = CaptureKind::Single;
    nameBefore = text;
    nameAfter.clear();
  } else {
    kind = CaptureKind::Numbered;
    // cap%d.png splits into cap and .png, so the first file is cap1.png.
    nameBefore = text.substr(0, number);
    nameAfter = text.substr(number + 2);
  }
  nextNumber = 1;
  return nullptr;
}

void PcCaptureStop() {
  kind = CaptureKind::Off;
}

void PcCaptureBegin(const uint8_t* videoMemory, const uint8_t* dac) {
  // The starting screen counts as already seen: a first frame that looks the same writes no file.
  if (kind == CaptureKind::Numbered) Remember(videoMemory, dac);
}

void PcCaptureFrame(const uint8_t* videoMemory, const uint8_t* dac) {
  if (kind == CaptureKind::Numbered) WriteNumberedIfNew(videoMemory, dac);
}

void PcCaptureEnd(const uint8_t* videoMemory, const uint8_t* dac) {
  // A screen changed since the last PcCaptureFrame still gets its file; one that looks the same is
  // not written twice.
  if (kind == CaptureKind::Numbered) WriteNumberedIfNew(videoMemory, dac);
  if (kind == CaptureKind::Single) Write(nameBefore, videoMemory, dac);
}
