// The exit handlers: a fixed list run from its end, each taken off before it runs, so that a
// handler that ends the program itself, or a signal that comes meanwhile, never runs one twice.
#include "pc/exit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MaxHandlers = 8;
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGILL};

struct Registered {
  PcExitHandler handler;
  PcExitSafety safety;
};

Registered handlers[MaxHandlers];
volatile sig_atomic_t handlerCount = 0;

// The handler is reset as it is entered (SA_RESETHAND), so the signal raised again once this
// returns ends the program as it would have.
void OnEndingSignal(int signal) {
  for (int i = handlerCount - 1; i >= 0; --i) {
    if (handlers[i].safety == PcExitSafety::SignalSafe) handlers[i].handler();
  }
  handlerCount = 0;
  raise(signal);
}

bool Ignored(int signal) {
  struct sigaction found = {};
  return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

}  // namespace

// A full list is a fault of the program's own start-up, met on its first run.
void PcAtExit(PcExitHandler handler, PcExitSafety safety) {
  if (handlerCount == MaxHandlers) std::abort();
  handlers[handlerCount] = {handler, safety};
  handlerCount = handlerCount + 1;
}

void PcExit(int code) {
  while (handlerCount > 0) {
    const PcExitHandler handler = handlers[handlerCount - 1].handler;
    handlerCount = handlerCount - 1;
    handler();
  }
  std::fflush(stdout);
  std::_Exit(code);
}

void PcExitOnSignals() {
  struct sigaction ending = {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  for (const int signal : EndingSignals) {
    if (!Ignored(signal)) sigaction(signal, &ending, nullptr);
  }
}

void PcExitReset() {
  handlerCount = 0;
}
