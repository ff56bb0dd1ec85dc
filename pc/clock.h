// The clock of the emulated PC, in dot-clock units (25 175 000 per second). Headless, it is
// virtual: it starts at 0 and moves only when a device moves it. With the window it follows the
// host's monotonic clock, and moving it forward sleeps.
#pragma once

#include <cstdint>

inline constexpr uint64_t DotsPerSecond = 25175000;

// On the real clock a reading is kept at most as far behind real time as the host's wake-ups come
// late (pc/host/host_time.h: 2 ms on Linux, an animation frame in the browser): a late wake-up from
// a sleep still reads as the time slept until, and a program further behind catches up (drops
// frames).
uint64_t PcClockNow();
// Moves the clock forward to `dots` (never back); on the real clock it sleeps until then.
void PcClockAdvanceTo(uint64_t dots);
// The real clock carries on from the present virtual time.
void PcClockUseRealTime(bool real);
bool PcClockIsRealTime();

// Virtual time 0, as at power-on.
void PcClockReset();

// BIOS ticks since the clock started: floor(t * 1193182 / (25175000 * 65536)).
uint32_t PcClockTicks();

// Whole BIOS timer ticks (1193182 / 65536 per second) in `time`, counted in units of which
// `unitsPerSecond` make one second.
uint64_t PcTimerTicks(uint64_t time, uint64_t unitsPerSecond);
