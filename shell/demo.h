// The demo from the start key to the end of the program: the scene started (light and palette,
// the mode), the frame loop, the return to text mode, the release of the mesh and, in the sorted
// edition, the frame-rate report.
#pragma once

#include <cstdint>

#include "shell/scene.h"

// Fixed-point text of the frame rate frames * 18.2 / ticks, two decimals, halves rounded away
// from zero. `ticks` must not be 0.
struct RateText {
  char text[32];
};
RateText FormatFrameRate(int32_t frames, int32_t ticks);

// The ticks a run took, from the difference of two readings of the BIOS count, which restarts
// from 0 at midnight.
int32_t RunTicks(int32_t difference);

// Writes the frame-rate report, or says the run was too short to measure.
void WriteFrameRate(int32_t frames, int32_t ticks);

// Shows the started scene's frames in mode 13h until Esc, counting them in the sorted edition;
// the display is left in mode 13h.
void RunAnimation(Scene& scene);

// Runs the demo after the start key and ends the program.
[[noreturn]] void RunDemoToTheEnd();
