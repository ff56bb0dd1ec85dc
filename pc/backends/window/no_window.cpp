// The window back end of a program built without SDL2: there is none.
#include "pc/backends/monitor.h"

std::unique_ptr<PcBackend> PcCreateMonitorBackend(const std::string&, std::string& reason) {
  reason = "este programa no lleva SDL2, que la ventana necesita";
  return nullptr;
}

bool PcMonitorAlwaysThere() {
  return false;
}
