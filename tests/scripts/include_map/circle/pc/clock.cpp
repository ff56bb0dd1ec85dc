// The clock calls the VGA, which calls the clock.
#include "pc/clock.h"

#include "pc/vga.h"

void ClockTick() {
  VgaRetrace();
}
