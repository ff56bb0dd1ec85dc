// A watch over a wait on something that may never answer (the display, as the window starts):
// while a PcHostWatch lives, the end of its time limit calls `onLimit`, and an interrupt (Ctrl+C,
// pc/host/interrupt.h) calls `onInterrupt`, each at any moment (from a signal handler on Linux,
// from a thread of the system's on Windows): they may do only what is safe there, and end the
// program.
#pragma once

using PcWatchHandler = void (*)();
using PcWatchInterrupt = void (*)(bool echoed);

class PcHostWatch {
 public:
  PcHostWatch(int seconds, PcWatchHandler onLimit, PcWatchInterrupt onInterrupt);
  ~PcHostWatch();
  PcHostWatch(const PcHostWatch&) = delete;
  PcHostWatch& operator=(const PcHostWatch&) = delete;
};
