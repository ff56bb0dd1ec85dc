#include "pc/errors.h"

#include <cstdio>

#include "pc/machine.h"

void PcRunError(int code, const void* location) {
  printf("Runtime error %d at %p.\r\n", code, location);
  PcExit(code);
}
void PcInstallFloatTraps() {}
PcHostCode::PcHostCode() : savedTraps_(0) {}
PcHostCode::~PcHostCode() {}
