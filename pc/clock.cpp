// The machine's clock. Virtual time moves only when a device asks; on the real clock the same
// moves sleep until the host's monotonic clock has caught up, and reading the time lets it jump
// forward when the program has fallen behind.
#include "pc/clock.h"

#include "pc/host/host_time.h"

namespace {

constexpr uint64_t NanosPerSecond = 1000000000;

constexpr uint64_t TimerHz = 1193182;
constexpr uint64_t TimerDivisor = 65536;

uint64_t now = 0;
bool realTime = false;
uint64_t originNanos = 0;  // host monotonic time at dot 0, on the real clock

// value × multiplier / divisor, rounded down and kept in 64 bits. As (value / divisor) ×
// multiplier + (value % divisor) × multiplier / divisor where the second product fits 64 bits,
// as it does for the clock's rates: a 128-bit division is a library call on 32-bit targets.
uint64_t Scale(uint64_t value, uint64_t multiplier, uint64_t divisor) {
  uint64_t part = 0;
  if (__builtin_mul_overflow(value % divisor, multiplier, &part)) [[unlikely]] {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(value) * multiplier / divisor);
  }
  return value / divisor * multiplier + part / divisor;
}

uint64_t RealDots() {
  return Scale(PcHostNanos() - originNanos, DotsPerSecond, NanosPerSecond);
}

// How far behind real time a reading may stay: a wake-up from a sleep that comes as late as the
// host's wake-ups do still lands where the sleep was meant to end; a program further behind is
// brought up to real time.
uint64_t SlackDots() {
  return Scale(PcHostWakeSlackNanos(), DotsPerSecond, NanosPerSecond);
}

}  // namespace

uint64_t PcClockNow() {
  if (realTime) {
    const uint64_t real = RealDots();
    const uint64_t slack = SlackDots();
    if (real > now + slack) now = real - slack;
  }
  return now;
}

void PcClockAdvanceTo(uint64_t dots) {
  if (dots <= now) return;
  now = dots;
  if (realTime) {
    PcHostSleepUntil(originNanos + Scale(dots, NanosPerSecond, DotsPerSecond));
  } else {
    PcHostBreathe();
  }
}

void PcClockUseRealTime(bool real) {
  if (real && !realTime) originNanos = PcHostNanos() - Scale(now, NanosPerSecond, DotsPerSecond);
  realTime = real;
}

bool PcClockIsRealTime() {
  return realTime;
}

void PcClockReset() {
  now = 0;
  realTime = false;
  originNanos = 0;
}

uint32_t PcClockTicks() {
  return static_cast<uint32_t>(PcTimerTicks(PcClockNow(), DotsPerSecond));
}

uint64_t PcTimerTicks(uint64_t time, uint64_t unitsPerSecond) {
  return Scale(time, TimerHz, unitsPerSecond * TimerDivisor);
}
