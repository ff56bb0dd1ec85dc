#include "pc/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pc/backends/monitor.h"
#include "pc/backends/scaling.h"
#include "pc/backends/text_picture.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/picture_rect.h"
#include "pc/screen.h"
#include "pc/web/web_keys.h"

// clang-format off
EM_JS(void, PageOpen, (const char* title), {
  Module["pcHost"].open(UTF8ToString(title));
});

// The picture to show from the next animation frame on: `width` x `height` pixels of red, green,
// blue and alpha bytes, of which the rows from `top` up to `bottom` are new.
// Nothing on the screen changes by itself for `milliseconds` (till the cursor's blink): a wait
// for a key need not look again sooner.
EM_JS(void, PageQuietFor, (double milliseconds), {
  Module["pcHost"].quietFor(milliseconds);
});

EM_JS(void, PageShow, (const uint32_t* pixels, int width, int height, int top, int bottom), {
  Module["pcHost"].show(pixels, width, height, top, bottom);
});

// What the screen says, for those who hear the page: the text screen's cells (character and
// attribute, row by row), or none (null) while graphics are shown.
EM_JS(void, PageScreenText, (const uint8_t* cells, int size), {
  Module["pcHost"].screenText(cells ? HEAPU8.slice(cells, cells + size) : null);
});

// A byte the program has read from the keyboard: the page says what the key did.
EM_JS(void, PageKeyRead, (uint8_t byte), {
  Module["pcHost"].keyRead(byte);
});
// clang-format on

namespace {

constexpr int KeyQueueLength = 64;
constexpr double MsPerSecond = 1000;

// The presses taken from the page and not yet polled, as the machine's keys. The page's back end
// is part of the PC: it pushes them into the keyboard directly.
PcKey keyQueue[KeyQueueLength];
int keyCount = 0;

void Queue(PcKey key) {
  if (keyCount < KeyQueueLength) keyQueue[keyCount++] = key;
}

// The picture's size on the page in device pixels, as the page last fitted it (none before it
// says), and whether it changed since the text screen was last drawn.
int shownWidth = 0;
int shownHeight = 0;
bool shownSizeChanged = false;

// The largest 4:3 picture narrower than the text screen's.
constexpr int ShrunkTextHeight = TextPictureWidth * 3 / 4;

// The text screen is shrunk here, by the one scaling rule, where the page shows it smaller than
// its own size either way: the browser's own shrinking would drop columns of its letters.
// Enlarged, it is left to the browser (nearest neighbour, the same rule).
bool TextShrunk() {
  return shownWidth > 0 && shownHeight > 0 &&
         (shownWidth < TextPictureWidth || shownHeight < TextPictureHeight) &&
         shownWidth <= TextPictureWidth && shownHeight <= ShrunkTextHeight;
}

// Red, green, blue and alpha in memory order, as the canvas takes them.
uint32_t PagePixel(uint8_t red, uint8_t green, uint8_t blue) {
  return red | green << 8 | blue << 16 | 0xFF000000u;
}

class WebBackend final : public PcBackend {
 public:
  explicit WebBackend(std::string title) : title_(std::move(title)) {
    for (int i = 0; i < TextColourCount; ++i) {
      textColours_[i] = PagePixel(TextColours[i].red, TextColours[i].green, TextColours[i].blue);
    }
    PcKeyboardWatchReads(PageKeyRead);
  }
  ~WebBackend() override { PcKeyboardWatchReads(nullptr); }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool Open() override {
    PageOpen(title_.c_str());
    return true;
  }

  bool Show(const PcFrame& frame) override;
  bool ShowText(const PcTextFrame& frame) override;
  bool Poll() override;
  bool KeepsLastPicture() const override { return true; }
  const PcBackendFailure& Failure() const override { return none_; }

 private:
  void TellScreenText(const uint8_t* cells);
  PictureSpan ConvertAll(const uint8_t* indices);
  PictureSpan ConvertChanged(const uint8_t* indices);

  std::string title_;
  PcBackendFailure none_;
  bool coloursValid_ = false;
  uint32_t colours_[DacEntries] = {};
  uint32_t graphics_[SurfaceSize] = {};
  uint8_t graphicsIndices_[SurfaceSize] = {};  // the colour indices graphics_ shows
  uint32_t textColours_[TextColourCount] = {};
  TextShown textShown_;
  bool graphicsShown_ = false;
  bool textTold_ = false;  // the page has the text screen's cells as textCells_ holds them
  uint8_t textCells_[TextScreenBytes] = {};
  uint32_t text_[TextPictureWidth * TextPictureHeight] = {};
  uint32_t shrunkText_[TextPictureWidth * ShrunkTextHeight] = {};
};

// Pixels are compared and converted in groups of this many; a row holds a whole number of them.
constexpr int PixelGroup = 8;
static_assert(ScreenWidth % PixelGroup == 0);

PictureSpan WebBackend::ConvertAll(const uint8_t* indices) {
  std::memcpy(graphicsIndices_, indices, SurfaceSize);
  for (int i = 0; i < SurfaceSize; ++i) graphics_[i] = colours_[indices[i]];
  return {0, ScreenHeight};
}

// Only the groups of pixels whose colour indices changed since the picture before are converted;
// the rows from the first to the last of them are the new ones (none when nothing changed).
PictureSpan WebBackend::ConvertChanged(const uint8_t* indices) {
  int first = SurfaceSize;
  int end = 0;
  for (int at = 0; at < SurfaceSize; at += PixelGroup) {
    uint64_t now = 0;
    uint64_t before = 0;
    std::memcpy(&now, indices + at, PixelGroup);
    std::memcpy(&before, graphicsIndices_ + at, PixelGroup);
    if (now == before) continue;
    std::memcpy(graphicsIndices_ + at, &now, PixelGroup);
    for (int i = at; i < at + PixelGroup; ++i) graphics_[i] = colours_[indices[i]];
    first = std::min(first, at);
    end = at + PixelGroup;
  }
  if (end == 0) return {0, 0};
  return {first / ScreenWidth, (end - 1) / ScreenWidth + 1};
}

// The page is handed only what changed: the rows with new pixels, and nothing at all (no
// animation frame asked for) when the picture is the one it already has. The colours changing
// or graphics beginning anew make the whole picture new.
bool WebBackend::Show(const PcFrame& frame) {
  const bool whole = frame.dacChanged || !coloursValid_ || !graphicsShown_;
  if (frame.dacChanged || !coloursValid_) {
    for (int i = 0; i < DacEntries; ++i) {
      const PcRgb colour = PcDacRgb(frame.dac, i);
      colours_[i] = PagePixel(colour.red, colour.green, colour.blue);
    }
    coloursValid_ = true;
  }
  const PictureSpan rows =
      whole ? ConvertAll(frame.videoMemory) : ConvertChanged(frame.videoMemory);
  if (!graphicsShown_) PageScreenText(nullptr, 0);
  graphicsShown_ = true;
  textTold_ = false;
  textShown_.Forget();
  if (!rows.Empty()) PageShow(graphics_, ScreenWidth, ScreenHeight, rows.first, rows.end);
  return true;
}

// The page is told the text screen's cells when they change, not at the cursor's blinks.
void WebBackend::TellScreenText(const uint8_t* cells) {
  graphicsShown_ = false;
  if (textTold_ && std::memcmp(textCells_, cells, TextScreenBytes) == 0) return;
  std::memcpy(textCells_, cells, TextScreenBytes);
  textTold_ = true;
  PageScreenText(textCells_, TextScreenBytes);
}

// Only the rows of the text screen that changed (the cursor's blink included) are drawn and
// handed to the page, all of them after graphics, so that the page redraws nothing at rest and
// little at a blink.
bool WebBackend::ShowText(const PcTextFrame& frame) {
  PageQuietFor(static_cast<double>(frame.untilBlinkDots) * MsPerSecond / DotsPerSecond);
  if (shownSizeChanged) textShown_.Forget();
  shownSizeChanged = false;
  const PictureSpan changed = textShown_.Show(frame);
  if (changed.Empty()) return true;
  TellScreenText(frame.textMemory);
  const Canvas canvas{reinterpret_cast<uint8_t*>(text_), TextPictureWidth * 4, TextPictureWidth,
                      TextPictureHeight};
  DrawTextRows(canvas, textShown_.Frame(), textColours_, changed.first, changed.end);
  const PictureSpan lines{changed.first * TextCellHeight, changed.end * TextCellHeight};
  if (!TextShrunk()) {
    PageShow(text_, TextPictureWidth, TextPictureHeight, lines.first, lines.end);
    return true;
  }
  const Canvas shrunk{reinterpret_cast<uint8_t*>(shrunkText_), shownWidth * 4, shownWidth,
                      shownHeight};
  const PictureSpan shrunkLines = ScaleSide{TextPictureHeight, shownHeight}.Outputs(lines);
  ScalePicture(canvas, shrunk, shrunkLines);
  PageShow(shrunkText_, shownWidth, shownHeight, shrunkLines.first, shrunkLines.end);
  return true;
}

bool WebBackend::Poll() {
  for (int i = 0; i < keyCount; ++i) PcPushKey(keyQueue[i]);
  keyCount = 0;
  return true;
}

}  // namespace

std::unique_ptr<PcBackend> PcCreateMonitorBackend(const std::string& title, std::string&) {
  return std::make_unique<WebBackend>(title);
}

bool PcMonitorAlwaysThere() {
  return true;
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPictureSize(int width, int height) {
  if (width == shownWidth && height == shownHeight) return;
  shownWidth = width;
  shownHeight = height;
  shownSizeChanged = true;
}

extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* key, const char* code,
                                               unsigned modifiers) {
  const WebKeyPress press = WebKeyForPress(key, code, modifiers);
  if (press.press.toggleFullscreen) return 2;
  if (press.press.key.kind != PcKeyKind::None) {
    Queue(press.press.key);
    return 1;
  }
  for (int i = 0; i < press.typed.count; ++i) Queue(CharacterKey(press.typed.codes[i]));
  return press.typed.count > 0 ? 1 : 0;
}
