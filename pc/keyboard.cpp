#include "pc/keyboard.h"

#include <cstdio>

bool PcKeyPressed() { return true; }
uint8_t PcReadKey() {
  const int c = getchar();
  return c == EOF ? 27 : static_cast<uint8_t>(c);
}
void PcPushKey(uint8_t) {}
void PcPushExtendedKey(uint8_t) {}
void PcPushBreak() {}
