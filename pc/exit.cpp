// The exit handlers: a fixed list run from its end, each taken off before it runs, so that a
// handler that ends the program itself, or a signal that comes meanwhile, never runs one twice.
// What ends the program from outside is each host's (exit_signals.cpp, exit_signals_windows.cpp).
#include "pc/exit.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/host/host_files.h"

namespace {

constexpr int MaxHandlers = 8;

struct Registered {
  PcExitHandler handler;
  PcExitSafety safety;
};

Registered handlers[MaxHandlers];
volatile sig_atomic_t handlerCount = 0;
int exitCode = 0;  // as PcExit was called with

}  // namespace

// A full list is a fault of the program's own start-up, met on its first run.
void PcAtExit(PcExitHandler handler, PcExitSafety safety) {
  if (handlerCount == MaxHandlers) std::abort();
  handlers[handlerCount] = {handler, safety};
  handlerCount = handlerCount + 1;
}

int PcExitCode() {
  return exitCode;
}

namespace {

void RunHandlers() {
  while (handlerCount > 0) {
    const PcExitHandler handler = handlers[handlerCount - 1].handler;
    handlerCount = handlerCount - 1;
    handler();
  }
  std::fflush(stdout);
}

}  // namespace

void PcExit(int code) {
  exitCode = code;
  RunHandlers();
  std::_Exit(code);
}

void PcRestartWith(const char* name, const char* argument) {
  RunHandlers();
  PcHostRestart(name, argument);
  std::fprintf(stderr, "No se puede volver a empezar: %s.\n", std::strerror(errno));
  std::_Exit(1);
}

void PcExitForSignal() {
  const int count = handlerCount;
  handlerCount = 0;
  for (int i = count - 1; i >= 0; --i) {
    if (handlers[i].safety == PcExitSafety::SignalSafe) handlers[i].handler();
  }
}

void PcExitFromSignalHandler(int code) {
  PcExitForSignal();
  std::_Exit(code);
}

void PcExitReset() {
  handlerCount = 0;
  exitCode = 0;
}
