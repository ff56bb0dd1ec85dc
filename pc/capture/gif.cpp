#include "pc/capture/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "pc/clock.h"

namespace {

constexpr uint64_t StepDots = DotsPerSecond / 50;
constexpr uint64_t HundredthDots = DotsPerSecond / 100;
constexpr uint64_t StepHundredths = StepDots / HundredthDots;
constexpr int LongestDelay = 65535;   // hundredths: the delay field has 16 bits
constexpr int ShortestDelay = 2;      // players show a frame of 1/100 s (or none) for 1/10 s
constexpr size_t DelayInControl = 4;  // the delay's place in the control block's bytes

// The DAC's converters take 6 bits a primary; a pixel on a 4:3 screen of 320x200 is 5/6 as wide
// as tall, and (38 + 15) / 64 is the nearest the format can say.
constexpr int ColourResolution = 6;
constexpr GifByteType PixelAspect = 38;

constexpr PictureRect WholeScreen = {0, 0, ScreenWidth, ScreenHeight};
constexpr PictureRect FirstPixel = {0, 0, 1, 1};

// The application extension that makes players loop: sub-block 1, a count of 0 for ever.
constexpr char LoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType LoopForEver[] = {1, 0, 0};

uint64_t CeilDiv(uint64_t value, uint64_t divisor) {
  return (value + divisor - 1) / divisor;
}

struct ColourTable {
  GifColorType colours[DacEntries];
  ColorMapObject map;
};

// giflib copies the table it is given; this one lives only for the call.
void Expand(const uint8_t* dac, ColourTable& table) {
  for (int i = 0; i < DacEntries; ++i) {
    const PcRgb colour = PcDacRgb(dac, i);
    table.colours[i] = {colour.red, colour.green, colour.blue};
  }
  table.map = {DacEntries, 8, false, table.colours};
}

// The indexes of the pixels a frame draws: in the first frame all of them, later the changed ones.
struct UsedIndexes {
  bool index[DacEntries];
};

int FirstUnused(const UsedIndexes& used) {
  for (int i = 0; i < DacEntries; ++i) {
    if (!used.index[i]) return i;
  }
  return NO_TRANSPARENT_COLOR;
}

bool ColoursDiffer(const uint8_t* dac, const uint8_t* global, const UsedIndexes& used) {
  for (int i = 0; i < DacEntries; ++i) {
    if (used.index[i] && std::memcmp(dac + 3 * i, global + 3 * i, 3) != 0) return true;
  }
  return false;
}

// giflib 5.2 lets go of a frame's own colour table without freeing it when the next frame has
// none; it is freed here, before every frame.
void ForgetOwnColours(GifFileType* gif) {
  if (gif->Image.ColorMap == nullptr) return;
  GifFreeMapObject(gif->Image.ColorMap);
  gif->Image.ColorMap = nullptr;
}

}  // namespace

void GifRecorder::Begin(const std::string& path, const uint8_t* pixels, const uint8_t* dac,
                        uint64_t time) {
  path_ = path;
  origin_ = time;
  nextStep_ = 0;
  holding_ = false;
  recording_ = true;
  failure_.clear();
  bytes_.clear();
  bytes_.reserve(1 << 17);  // the largest frame: the header and a whole screen of 12-bit codes
  PcKeepPicture(shown_, pixels, dac);
}

bool GifRecorder::Retrace(const uint8_t* pixels, const uint8_t* dac, uint64_t time) {
  if (!recording_) return true;
  if (!SampleBefore(time)) return Finish(false);
  PcKeepPicture(shown_, pixels, dac);
  return true;
}

// A stay of no time at all still has the one picture it began with.
bool GifRecorder::End(uint64_t time) {
  if (!recording_) return true;
  const bool written =
      SampleBefore(time) && (holding_ || Sample(shown_)) &&
      WriteLast(CeilDiv(time - origin_, HundredthDots) - StepHundredths * heldStep_);
  return Finish(written);
}

// The last frame lasts at least ShortestDelay, or the end of every loop would stutter. What it
// lacks is taken from the frame before, where that one keeps ShortestDelay itself; otherwise the
// recording lasts a hundredth longer than the stay.
bool GifRecorder::WriteLast(uint64_t hundredths) {
  if (hundredths >= ShortestDelay) return WriteHeld(hundredths);
  const int lacking = ShortestDelay - static_cast<int>(hundredths);
  if (file_.IsOpen() && lastDelay_ >= ShortestDelay + lacking) {
    const int shortened = lastDelay_ - lacking;
    const uint8_t delay[2] = {static_cast<uint8_t>(shortened & 0xFF),
                              static_cast<uint8_t>(shortened >> 8)};
    if (!file_.Overwrite(lastDelayAt_, delay, sizeof delay)) {
      failure_ = file_.Failure();
      return false;
    }
  }
  return WriteHeld(ShortestDelay);
}

// Every step not yet sampled that comes before `time` shows the picture of the last retrace;
// of those steps only the first can differ from the one before it.
bool GifRecorder::SampleBefore(uint64_t time) {
  if (origin_ + nextStep_ * StepDots >= time) return true;
  const bool written = Sample(shown_);
  nextStep_ = CeilDiv(time - origin_, StepDots);
  return written;
}

// A picture that looks like the one held lengthens it, and lends it its DAC (they differ only
// in entries that no pixel shows); another one sends the held picture to the file.
bool GifRecorder::Sample(const PcPicture& picture) {
  if (holding_ && PcChangedArea(held_, picture.pixels, picture.dac).Empty()) {
    std::memcpy(held_.dac, picture.dac, DacSize);
    return true;
  }
  if (holding_ && !WriteHeld(StepHundredths * (nextStep_ - heldStep_))) return false;
  held_ = picture;
  heldStep_ = nextStep_;
  holding_ = true;
  return true;
}

// A delay longer than the format holds goes on in frames that change nothing.
bool GifRecorder::WriteHeld(uint64_t hundredths) {
  do {
    const int delay = static_cast<int>(std::min<uint64_t>(hundredths, LongestDelay));
    if (!PutFrame(held_, delay)) return false;
    hundredths -= static_cast<uint64_t>(delay);
  } while (hundredths > 0);
  return true;
}

// The first frame stores the whole screen. A later one stores the rectangle that changed, its
// unchanged pixels through the first index that no changed pixel uses.
GifRecorder::Layout GifRecorder::LayOut(const PcPicture& picture, bool first) const {
  Layout layout{first ? WholeScreen : PcChangedArea(canvas_, picture.pixels, picture.dac),
                PcCompareColours(canvas_.dac, picture.dac), NO_TRANSPARENT_COLOR, false};
  if (layout.area.Empty()) layout.area = FirstPixel;
  UsedIndexes used{};
  for (int y = layout.area.y; y < layout.area.Bottom(); ++y) {
    for (int x = layout.area.x; x < layout.area.Right(); ++x) {
      const int i = y * ScreenWidth + x;
      if (first || PcPixelChanged(canvas_, picture.pixels, layout.colours, i)) {
        used.index[picture.pixels[i]] = true;
      }
    }
  }
  if (!first) layout.transparent = FirstUnused(used);
  layout.ownColours = ColoursDiffer(picture.dac, globalDac_, used);
  return layout;
}

bool GifRecorder::PutFrame(const PcPicture& picture, int hundredths) {
  const bool first = !file_.IsOpen();
  if (first && !OpenEncoder(picture.dac)) return false;
  const size_t controlAt = bytes_.size();
  if (!Encode(picture, LayOut(picture, first), hundredths)) return EncoderFailed();
  const uint64_t frameAt = first ? 0 : file_.Size() - 1;  // over the trailer
  const bool stored = first ? file_.Create(path_, bytes_.data(), bytes_.size())
                            : file_.Append(bytes_.data(), bytes_.size());
  bytes_.clear();
  if (!stored) {
    failure_ = file_.Failure();
    return false;
  }
  canvas_ = picture;
  lastDelayAt_ = frameAt + controlAt + DelayInControl;
  lastDelay_ = hundredths;
  return true;
}

// The frame's control block (kept under it, its delay, its transparent index), its rectangle
// with any colour table of its own, and its rows.
bool GifRecorder::Encode(const PcPicture& picture, const Layout& layout, int hundredths) {
  const GraphicsControlBlock control = {DISPOSE_DO_NOT, false, hundredths, layout.transparent};
  GifByteType extension[4];
  const size_t extensionLength = EGifGCBToExtension(&control, extension);
  ColourTable own;
  if (layout.ownColours) Expand(picture.dac, own);
  const PictureRect& area = layout.area;
  ForgetOwnColours(gif_);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength),
                       extension) == GIF_ERROR ||
      EGifPutImageDesc(gif_, area.x, area.y, area.width, area.height, false,
                       layout.ownColours ? &own.map : nullptr) == GIF_ERROR) {
    return false;
  }
  GifPixelType row[ScreenWidth];
  for (int y = area.y; y < area.Bottom(); ++y) {
    for (int x = area.x; x < area.Right(); ++x) {
      const int i = y * ScreenWidth + x;
      const bool kept = layout.transparent != NO_TRANSPARENT_COLOR &&
                        !PcPixelChanged(canvas_, picture.pixels, layout.colours, i);
      row[x - area.x] = kept ? static_cast<GifPixelType>(layout.transparent) : picture.pixels[i];
    }
    if (EGifPutLine(gif_, row, area.width) == GIF_ERROR) return false;
  }
  return true;
}

bool GifRecorder::EncoderFailed() {
  failure_ = GifErrorString(gif_->Error);
  return false;
}

// The header: the screen, the DAC of the first frame as the global table, and the loop.
bool GifRecorder::OpenEncoder(const uint8_t* dac) {
  int error = E_GIF_SUCCEEDED;
  gif_ = EGifOpen(this, Collect, &error);
  if (gif_ == nullptr) {
    failure_ = GifErrorString(error);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  gif_->AspectByte = PixelAspect;
  std::memcpy(globalDac_, dac, DacSize);
  ColourTable global;
  Expand(dac, global);
  if (EGifPutScreenDesc(gif_, ScreenWidth, ScreenHeight, ColourResolution, 0, &global.map) ==
          GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof LoopApplication - 1, LoopApplication) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof LoopForEver, LoopForEver) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return EncoderFailed();
  }
  return true;
}

// The encoder's trailer is not needed: the file always has one.
bool GifRecorder::Finish(bool written) {
  if (gif_ != nullptr) {
    int error = E_GIF_SUCCEEDED;
    EGifCloseFile(gif_, &error);
    gif_ = nullptr;
  }
  bytes_.clear();
  if (file_.IsOpen() && !file_.Close() && written) {
    failure_ = file_.Failure();
    written = false;
  }
  recording_ = false;
  return written;
}

int GifRecorder::Collect(GifFileType* gif, const uint8_t* bytes, int length) {
  auto& collected = static_cast<GifRecorder*>(gif->UserData)->bytes_;
  collected.insert(collected.end(), bytes, bytes + length);
  return length;
}
