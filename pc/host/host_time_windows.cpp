// The host's time and waits on Windows: the performance counter, and sleeps on a high-resolution
// waitable timer, whose wake-ups come within a fraction of a millisecond where Sleep's come on
// the system's tick (15.6 ms unless someone asks for less).
#include <windows.h>

#include "pc/host/host_time.h"

namespace {

constexpr uint64_t NanosPerSecond = 1000000000;
constexpr uint64_t NanosPerTimerUnit = 100;  // a waitable timer counts in 100 ns units
// Windows 10's flag (1803 on), which mingw-w64 10's headers do not name yet.
constexpr DWORD HighResolutionTimer = 0x2;

uint64_t CounterFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return static_cast<uint64_t>(frequency.QuadPart);
}

// One timer for every sleep of the thread that sleeps (the machine's); a system without the
// high-resolution kind gets an ordinary one.
HANDLE Timer() {
  static const HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS);
    return made != nullptr ? made : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }();
  return timer;
}

void SleepNanos(uint64_t nanos) {
  LARGE_INTEGER due{};
  due.QuadPart = -static_cast<LONGLONG>((nanos + NanosPerTimerUnit - 1) / NanosPerTimerUnit);
  if (SetWaitableTimer(Timer(), &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(Timer(), INFINITE);
  } else {
    Sleep(static_cast<DWORD>(nanos / (NanosPerSecond / 1000)));
  }
}

}  // namespace

// The counter's ticks in nanoseconds, without overflow for centuries: whole seconds and the rest
// apart.
uint64_t PcHostNanos() {
  static const uint64_t frequency = CounterFrequency();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const auto ticks = static_cast<uint64_t>(now.QuadPart);
  return ticks / frequency * NanosPerSecond + ticks % frequency * NanosPerSecond / frequency;
}

uint64_t PcHostWakeSlackNanos() {
  return NanosPerSecond / 500;  // 2 ms
}

void PcHostSleepUntil(uint64_t nanos) {
  for (uint64_t now = PcHostNanos(); now < nanos; now = PcHostNanos()) SleepNanos(nanos - now);
}

void PcHostIdle(int milliseconds) {
  if (milliseconds > 0) SleepNanos(static_cast<uint64_t>(milliseconds) * (NanosPerSecond / 1000));
}

void PcHostBreathe() {}
