/*
 * Installs one handler for a fixed list of signals and the real-time range, passing over the
 * exceptions and the signals found ignored. The handler can finish with HostEndBySignal, which
 * restores the default action and raises the signal again.
 */
#include "pc/host/ending_signals.h"

#include <algorithm>
#include <csignal>

namespace {

constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGSEGV, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename Each>
void ForEachEndingSignal(std::initializer_list<int> except, Each each) {
  const auto take = [&](int signal) {
    if (std::find(except.begin(), except.end(), signal) == except.end()) each(signal);
  };
  for (const int signal : EndingSignals) take(signal);
  // SIGRTMIN and SIGRTMAX may be known only at run time, so this range cannot stand in the
  // constant table.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal);
}

bool Ignored(int signal) {
  struct sigaction found = {};
  return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

}  // namespace

void HostCatchEndingSignals(void (*handler)(int signal), std::initializer_list<int> except) {
  struct sigaction ending = {};
  ending.sa_handler = handler;
  sigemptyset(&ending.sa_mask);
  // The mask is completed before the first handler is installed, so that each one blocks the whole
  // set.
  ForEachEndingSignal(except, [&ending](int signal) { sigaddset(&ending.sa_mask, signal); });
  ForEachEndingSignal(except, [&ending](int signal) {
    if (!Ignored(signal)) sigaction(signal, &ending, nullptr);
  });
}

void HostEndBySignal(int signal) {
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  // A signal is blocked while its own handler runs; without unblocking it, the raise would stay
  // pending until the handler returned.
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
}
