// The exit handlers: a fixed list run from its end, each taken off before it runs, so that a
// handler that ends the program itself, or a signal that comes meanwhile, never runs one twice.
#include "pc/exit.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxHandlers = 8;

// The signals whose default action ends the process (or dumps its core), but for SIGKILL, which
// cannot be caught, and SIGINT and SIGFPE, which the PC uses as Ctrl-Break and for the
// floating-point traps. The real-time signals are added to them at run time.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGSEGV, SIGUSR1, SIGUSR2, SIGPIPE,
    SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

struct Registered {
  PcExitHandler handler;
  PcExitSafety safety;
};

Registered handlers[MaxHandlers];
volatile sig_atomic_t handlerCount = 0;
int exitCode = 0;  // as PcExit was called with

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (const int signal : EndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

bool Ignored(int signal) {
  struct sigaction found = {};
  return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

void RunSignalSafeHandlers() {
  const int count = handlerCount;
  handlerCount = 0;
  for (int i = count - 1; i >= 0; --i) {
    if (handlers[i].safety == PcExitSafety::SignalSafe) handlers[i].handler();
  }
}

}  // namespace

// The signal is given its default action and raised again, unblocked, so that the process ends
// by it.
void PcEndBySignal(int signal) {
  RunSignalSafeHandlers();
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
}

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
  char* const arguments[] = {const_cast<char*>(name), const_cast<char*>(argument), nullptr};
  execv("/proc/self/exe", arguments);
  std::fprintf(stderr, "No se puede volver a empezar: %s.\n", std::strerror(errno));
  std::_Exit(1);
}

void PcExitOnSignals() {
  struct sigaction ending = {};
  // The other ending signals wait while one is handled (they are in its mask).
  ending.sa_handler = PcEndBySignal;
  sigemptyset(&ending.sa_mask);
  ForEachEndingSignal([&ending](int signal) { sigaddset(&ending.sa_mask, signal); });
  ForEachEndingSignal([&ending](int signal) {
    if (!Ignored(signal)) sigaction(signal, &ending, nullptr);
  });
}

void PcExitFromSignalHandler(int code) {
  RunSignalSafeHandlers();
  _exit(code);
}

void PcExitReset() {
  handlerCount = 0;
  exitCode = 0;
}
