// The host's time and waits on Linux: the monotonic clock, an absolute sleep on it, and poll as
// a plain sleep.
#include "pc/host/host_time.h"

#include <poll.h>

#include <ctime>

namespace {

constexpr uint64_t NanosPerSecond = 1000000000;

}  // namespace

uint64_t PcHostNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * NanosPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t PcHostWakeSlackNanos() {
  return NanosPerSecond / 500;  // 2 ms
}

// Sleeps again until the clock reads the deadline: a sleep may end before it, on a signal, and
// under qemu-user it was seen to end some microseconds early.
void PcHostSleepUntil(uint64_t nanos) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(nanos / NanosPerSecond);
  deadline.tv_nsec = static_cast<long>(nanos % NanosPerSecond);
  while (PcHostNanos() < nanos) {
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
  }
}

void PcHostIdle(int milliseconds) {
  poll(nullptr, 0, milliseconds);
}

void PcHostBreathe() {}
