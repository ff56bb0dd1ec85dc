// The host's time and waits in the browser. The page (web/pc_host.js) keeps the clock: its time
// in milliseconds, which stands still while the page is hidden, so that a hidden page pauses the
// machine and picks up again without a burst of frames. A wait hands the page's thread back to
// the browser through Asyncify and is woken by the page: a wait for the retrace on its next
// animation frame, a wait for a key when the screen would change by itself (the cursor's blink,
// which the back end tells the page), and either at once by a message when a key is pressed or
// the machine only paused for breath. A wait of nothing returns at once, so a key test never
// gives the thread away.
#include <emscripten.h>

#include "pc/host/host_time.h"

// clang-format off
EM_JS(double, PageNowMs, (), {
  return Module["pcHost"].now();
});

EM_JS(void, PageWaitForFrame, (), {
  Asyncify.handleSleep(function(wakeUp) { Module["pcHost"].waitForFrame(wakeUp); });
});

EM_JS(void, PageWaitForKey, (), {
  Asyncify.handleSleep(function(wakeUp) { Module["pcHost"].waitForKey(wakeUp); });
});

EM_JS(int, PageBreathDue, (), {
  return Module["pcHost"].breathDue() ? 1 : 0;
});

EM_JS(void, PageBreathe, (), {
  Asyncify.handleSleep(function(wakeUp) { Module["pcHost"].breathe(wakeUp); });
});
// clang-format on

namespace {

constexpr double NanosPerMs = 1e6;

}  // namespace

uint64_t PcHostNanos() {
  return static_cast<uint64_t>(PageNowMs() * NanosPerMs);
}

// Three animation frames at 60 Hz: a wake-up is late by up to one, and a page that is slow for a
// moment keeps its frames.
uint64_t PcHostWakeSlackNanos() {
  return 50 * static_cast<uint64_t>(NanosPerMs);
}

void PcHostSleepUntil(uint64_t nanos) {
  while (PcHostNanos() < nanos) PageWaitForFrame();
}

void PcHostIdle(int milliseconds) {
  if (milliseconds > 0) PageWaitForKey();
}

void PcHostBreathe() {
  if (PageBreathDue() != 0) PageBreathe();
}
