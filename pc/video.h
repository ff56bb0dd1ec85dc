// Glue between the emulated VGA and the back end that shows it: the back end is chosen at
// start-up, is told of mode switches and of each retrace, and is shut down on the way out.
#pragma once

#include <cstdint>

void PcVideoStart();  // reads PC_VIDEO and PC_CAPTURE
void PcVideoModeChanged(uint8_t oldMode, uint8_t newMode);
void PcVideoRetrace();  // a retrace has begun: the screen is shown
void PcVideoPoll();     // let the back end take its input events
void PcVideoStop();     // on every way out
