// The watch on Windows: a timer of the system's thread pool, and a console handler that is
// called before the interrupt's own (the last one added is called first).
#include <windows.h>

#include "pc/host/watch.h"

namespace {

PcWatchHandler limitHandler = nullptr;
PcWatchInterrupt interruptHandler = nullptr;
HANDLE timer = nullptr;

void CALLBACK OnLimit(void*, BOOLEAN) {
  limitHandler();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interruptHandler(false);
  return TRUE;
}

}  // namespace

PcHostWatch::PcHostWatch(int seconds, PcWatchHandler onLimit, PcWatchInterrupt onInterrupt) {
  limitHandler = onLimit;
  interruptHandler = onInterrupt;
  CreateTimerQueueTimer(&timer, nullptr, OnLimit, nullptr, static_cast<DWORD>(seconds) * 1000, 0,
                        WT_EXECUTEONLYONCE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

PcHostWatch::~PcHostWatch() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  if (timer != nullptr) DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
  timer = nullptr;
}
