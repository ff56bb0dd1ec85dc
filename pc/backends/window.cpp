#include "pc/backends/window.h"

PcBackend* PcCreateWindowBackend() {
  return nullptr;
}
