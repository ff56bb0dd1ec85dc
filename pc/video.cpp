// The video glue: picks the back end from PC_VIDEO, sets the clock to match it, and passes on
// mode switches and retraces to it and to the screen capture. Every call into the back end runs
// as host code.
#include "pc/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "pc/backends/headless.h"
#include "pc/backends/window.h"
#include "pc/bios.h"
#include "pc/capture.h"
#include "pc/clock.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace {

constexpr int ExitBadSetting = 2;
constexpr int ExitNoWindow = 3;

std::unique_ptr<PcBackend> backend;

const uint8_t* VideoMemory() {
  return PcPointer(0xA000, 0);
}

// An unset or empty variable counts as absent.
const char* Setting(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

[[noreturn]] void BadSetting(const char* variable, const char* value, const char* explanation) {
  {
    PcHostCode host;
    std::fprintf(stderr, "%s=%s: %s\n", variable, value, explanation);
  }
  PcExit(ExitBadSetting);
}

bool WantsWindow() {
  const char* video = Setting("PC_VIDEO");
  if (video == nullptr || std::strcmp(video, "window") == 0) return true;
  if (std::strcmp(video, "headless") == 0) return false;
  BadSetting("PC_VIDEO", video,
             "no vale; use PC_VIDEO=window (con ventana) o PC_VIDEO=headless (sin ventana)");
}

bool windowPending = false;

// The window is opened the first time the machine needs it: when the program waits for a key
// or enters graphics mode. So the usage text and a missing file are answered without a display.
void OpenPendingWindow() {
  if (!windowPending) return;
  windowPending = false;
  PcHostCode host;
  backend.reset(PcCreateWindowBackend());
  if (!backend) PcWindowUnavailable(nullptr);
}

void StartCapture() {
  const char* name = Setting("PC_CAPTURE");
  if (name == nullptr) return;
  if (const char* problem = PcCaptureStart(name)) BadSetting("PC_CAPTURE", name, problem);
}

}  // namespace

void PcWindowUnavailable(const char* reason) {
  {
    PcHostCode host;
    std::fprintf(stderr,
                 "No se puede abrir la ventana%s%s. Para ejecutar sin ventana, use "
                 "PC_VIDEO=headless.\n",
                 reason != nullptr ? ": " : "", reason != nullptr ? reason : "");
  }
  PcExit(ExitNoWindow);
}

void PcVideoStart() {
  if (WantsWindow()) {
    windowPending = true;
    PcClockUseRealTime(true);
  } else {
    backend.reset(PcCreateHeadlessBackend());
    PcClockUseRealTime(false);
  }
  StartCapture();
}

void PcVideoModeChanged(uint8_t oldMode, uint8_t newMode) {
  const bool wasGraphics = oldMode == VideoModeGraphics;
  const bool isGraphics = newMode == VideoModeGraphics;
  if (wasGraphics && !isGraphics) {
    PcCaptureEnd(VideoMemory(), PcDacEntries());
    if (backend) {
      PcHostCode host;
      backend->LeaveGraphics();
    }
  }
  if (isGraphics) {
    OpenPendingWindow();
    PcCaptureBegin(VideoMemory(), PcDacEntries());
    if (!wasGraphics && backend) {
      PcHostCode host;
      backend->EnterGraphics();
    }
  }
}

void PcVideoRetrace() {
  if (PcBiosVideoMode() != VideoModeGraphics) return;
  if (backend) {
    PcHostCode host;
    backend->Show(VideoMemory(), PcDacEntries());
  }
  PcCaptureFrame(VideoMemory(), PcDacEntries());
}

void PcVideoPoll() {
  OpenPendingWindow();
  if (!backend) return;
  PcHostCode host;
  backend->Poll();
}

// Safe to reach again from inside itself (a back end that ends the program while shutting down):
// the capture and the back end are each finished once.
void PcVideoStop() {
  windowPending = false;
  if (PcBiosVideoMode() == VideoModeGraphics) PcCaptureEnd(VideoMemory(), PcDacEntries());
  PcCaptureStop();
  const std::unique_ptr<PcBackend> ending = std::move(backend);
  if (ending) {
    PcHostCode host;
    ending->Shutdown();
  }
}
