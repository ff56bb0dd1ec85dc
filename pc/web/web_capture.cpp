// The captures in the browser: the same as the native programs', written into the module's
// memory file system, where the page reads them back (web/pc_host.js). The page's buttons take
// the picture shown and start and end a recording; the screen that graphics end on is handed to
// the page, which shows it when a scripted run ends (web/page.js) and reads a recording that
// ended with them.
#include <emscripten.h>

#include "pc/capture/capture.h"
#include "pc/screen.h"

namespace {

// clang-format off
EM_JS(void, PageGraphicsEnded, (const uint8_t* pixels, int pixelCount, const uint8_t* dac,
                                int dacSize), {
  Module["pcHost"].graphicsEnded(HEAPU8.slice(pixels, pixels + pixelCount),
                                 HEAPU8.slice(dac, dac + dacSize));
});
// clang-format on

void TellPage(const uint8_t* videoMemory, const uint8_t* dac) {
  PageGraphicsEnded(videoMemory, SurfaceSize, dac, DacSize);
}

// Set before main: the module's constructors run first.
[[maybe_unused]] const bool watching = (PcCaptureWatchEnds(TellPage), true);

}  // namespace

// 1 when the picture shown is written to `name`, 0 when there is none or it failed.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTakePicture(const char* name) {
  return PcCaptureShownPicture(name) ? 1 : 0;
}

// 1 when the recording into `name` has started, or waits for graphics.
extern "C" EMSCRIPTEN_KEEPALIVE int WebStartRecording(const char* name) {
  return PcCaptureRecord(name) == nullptr ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebStopRecording() {
  PcCaptureRecordEnd();
}
