// The signals that end the program on Linux.
#include "pc/exit_signals.h"

#include <csignal>

#include "pc/exit.h"

namespace {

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

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (const int signal : EndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

bool Ignored(int signal) {
  struct sigaction found = {};
  return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

}  // namespace

// The signal is given its default action and raised again, unblocked, so that the process ends
// by it.
void PcEndBySignal(int signal) {
  PcExitForSignal();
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
