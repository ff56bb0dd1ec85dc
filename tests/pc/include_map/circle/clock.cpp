// The clock calls the VGA, which calls the clock.
#include "tests/pc/include_map/circle/clock.h"

#include "tests/pc/include_map/circle/vga.h"

void ClockTick() {
  VgaRetrace();
}
