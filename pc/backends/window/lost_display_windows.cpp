// Windows's windows are the system's own, with no connection to a server that could go away:
// nothing to catch.
#include "pc/backends/window/lost_display.h"

void CatchXDisplayFailures(const XDisplayCatch&) {}

void WatchXConnectionOf(SDL_Window*) {}

int WatchedXServerProcess() {
  return 0;
}
