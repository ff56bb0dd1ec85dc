// The captures in the browser: there is no file to write, so PC_CAPTURE is refused; but the
// screen as a capture would save it, when graphics end or the program ends in them, is handed to
// the page, which shows it when a scripted run ends (web/page.js).
#include <emscripten.h>

#include "pc/capture/capture.h"
#include "pc/screen.h"

// clang-format off
EM_JS(void, PageKeepScreen, (const uint8_t* pixels, int pixelCount, const uint8_t* dac,
                             int dacSize), {
  Module["pcHost"].keepScreen(HEAPU8.slice(pixels, pixels + pixelCount),
                              HEAPU8.slice(dac, dac + dacSize));
});
// clang-format on

const char* PcCaptureStart(const char*) {
  return "el navegador no guarda capturas";
}

void PcCaptureStop() {}

void PcCaptureBegin(const uint8_t*, const uint8_t*) {}

void PcCaptureFrame(const uint8_t*, const uint8_t*) {}

void PcCaptureEnd(const uint8_t* videoMemory, const uint8_t* dac) {
  PageKeepScreen(videoMemory, SurfaceSize, dac, DacSize);
}
