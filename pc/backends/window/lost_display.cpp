#include "pc/backends/window/lost_display.h"

#include <X11/Xlib.h>

namespace {

void (*lossHandler)() = nullptr;

int OnIoError(Display*) {
  if (lossHandler != nullptr) lossHandler();
  return 0;
}

}  // namespace

void CatchLostXDisplay(void (*onLoss)()) {
  lossHandler = onLoss;
  XSetIOErrorHandler(OnIoError);
}
