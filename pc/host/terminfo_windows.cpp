// Windows has no terminfo database: no terminal type is known, and the console is not cleared.
#include "pc/host/terminfo.h"

std::string PcTerminalClearSequence(const char*) {
  return {};
}
