/*
 * Closes the circle: the retrace calls back into the clock.
 */
#include "pc/vga.h"

#include "pc/clock.h"

void VgaRetrace() {
  ClockTick();
}
