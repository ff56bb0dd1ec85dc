#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "pc/video.h"

void PcStart(int, char**) { PcVideoStart(); }

void PcExit(int code) {
  PcVideoStop();
  fflush(stdout);
  std::_Exit(code);
}
