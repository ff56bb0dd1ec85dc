// The watch on Linux: SIGALRM from a one-shot timer, and SIGINT, each masking the other while it
// runs; what was there before is put back at the end.
#include "pc/host/watch.h"

#include <sys/time.h>

#include <csignal>

#include "pc/host/terminal.h"

namespace {

PcWatchHandler limitHandler = nullptr;
PcWatchInterrupt interruptHandler = nullptr;
struct sigaction alarmBefore = {};
struct sigaction interruptBefore = {};

void OnAlarm(int, siginfo_t*, void*) {
  limitHandler();
}

void OnInterrupt(int, siginfo_t* info, void*) {
  interruptHandler(PcTerminalEchoedInterrupt(info->si_code));
}

void Catch(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction& before) {
  struct sigaction action = {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGALRM);
  sigaddset(&action.sa_mask, SIGINT);
  sigaction(signal, &action, &before);
}

}  // namespace

PcHostWatch::PcHostWatch(int seconds, PcWatchHandler onLimit, PcWatchInterrupt onInterrupt) {
  limitHandler = onLimit;
  interruptHandler = onInterrupt;
  Catch(SIGALRM, OnAlarm, alarmBefore);
  Catch(SIGINT, OnInterrupt, interruptBefore);
  itimerval limit = {};
  limit.it_value.tv_sec = seconds;
  setitimer(ITIMER_REAL, &limit, nullptr);
}

PcHostWatch::~PcHostWatch() {
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &alarmBefore, nullptr);
  sigaction(SIGINT, &interruptBefore, nullptr);
}
