// The clock of the emulated PC, in dot-clock units (25 175 000 per second). Headless, it is
// virtual: it starts at 0 and moves only when a device moves it. With the window it follows the
// host's monotonic clock, and moving it forward sleeps.
#pragma once

#include <cstdint>

inline constexpr uint64_t DotsPerSecond = 25175000;

uint64_t PcClockNow();
void PcClockAdvanceTo(uint64_t dots);
void PcClockUseRealTime(bool real);
bool PcClockIsRealTime();

// BIOS ticks since the clock started: floor(t * 1193182 / (25175000 * 65536)).
uint32_t PcClockTicks();

// Whole BIOS timer ticks (1193182 / 65536 per second) in `time`, counted in units of which
// `unitsPerSecond` make one second.
uint64_t PcTimerTicks(uint64_t time, uint64_t unitsPerSecond);
