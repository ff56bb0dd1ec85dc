// The host's time and waits, beneath the machine's clock and the keyboard: on Linux the
// monotonic clock and the system's sleeps; in the browser (pc/web/web_time.cpp) the page's
// own time, which stands still while the page is hidden, and waits that hand the page's thread
// back to the browser until its next animation frame (or, waiting for a key, till the screen
// would change). Includes nothing else of the PC.
#pragma once

#include <cstdint>

// Nanoseconds on a clock that never goes back.
uint64_t PcHostNanos();

// How late a wake-up from PcHostSleepUntil may come as a rule: on Linux a scheduler's delay, in
// the browser an animation frame.
uint64_t PcHostWakeSlackNanos();

// Sleeps until PcHostNanos() reaches `nanos`.
void PcHostSleepUntil(uint64_t nanos);

// Sleeps for up to `milliseconds` while the machine waits for a key; in the browser a key pressed
// on the page ends the wait at once.
void PcHostIdle(int milliseconds);

// Work that runs for long without waiting (a run on the virtual clock, a long file read) calls
// this now and then: in the browser it lets the page go on now and then; on Linux it does
// nothing.
void PcHostBreathe();
