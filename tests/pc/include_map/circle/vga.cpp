/*
 * Implements the retrace by calling the clock, closing the circle.
 */
#include "tests/pc/include_map/circle/vga.h"

#include "tests/pc/include_map/circle/clock.h"

void VgaRetrace() {
  ClockTick();
}
