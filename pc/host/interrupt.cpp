#include "pc/host/interrupt.h"

#include <csignal>

#include "pc/host/terminal.h"

namespace {

PcInterruptHandler interruptHandler = nullptr;

// No SA_RESTART: a read waiting for a key returns, and the break is acted on at once. The
// kernel sends it from the terminal, whose echo may have shown it.
void OnInterrupt(int, siginfo_t* info, void*) {
  interruptHandler(PcTerminalEchoedInterrupt(info->si_code));
}

}  // namespace

void PcCatchInterrupt(PcInterruptHandler handler) {
  interruptHandler = handler;
  struct sigaction interrupt = {};
  interrupt.sa_sigaction = OnInterrupt;
  interrupt.sa_flags = SA_SIGINFO;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
}
