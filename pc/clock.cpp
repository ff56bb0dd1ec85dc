#include "pc/clock.h"

uint64_t PcClockNow() {
  return 0;
}
void PcClockAdvanceTo(uint64_t) {}
void PcClockUseRealTime(bool) {}
uint32_t PcClockTicks() {
  return 0;
}
