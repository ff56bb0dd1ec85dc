#include "pc/console.h"

#include <cstdio>
#include <string>

void PcWrite(std::string_view cp437) { fwrite(cp437.data(), 1, cp437.size(), stdout); }
void PcWriteLn(std::string_view cp437) {
  PcWrite(cp437);
  PcWrite("\r\n");
}
void PcWriteHost(std::string_view bytes) { PcWrite(bytes); }
void PcWriteInt(int32_t value) { PcWrite(std::to_string(value)); }
void PcClearScreen() {}
