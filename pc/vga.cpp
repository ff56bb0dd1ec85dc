#include "pc/vga.h"

namespace {
uint8_t dac[256 * 3];
}

void PcOutPort(uint16_t, uint8_t) {}
uint8_t PcInPort(uint16_t) {
  return 0;
}
const uint8_t* PcDacEntries() {
  return dac;
}
