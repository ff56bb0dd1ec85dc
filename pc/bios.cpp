#include "pc/bios.h"

void PcBiosSetVideoMode(uint8_t) {}
uint8_t PcBiosVideoMode() {
  return VideoModeText;
}
uint32_t PcBiosTickCount() {
  return 0;
}
