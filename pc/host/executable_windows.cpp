/*
 * Takes the base from the module handle of the process's executable, which a null name selects.
 */
#include <windows.h>

#include "pc/host/executable.h"

uintptr_t PcExecutableBase() {
  return reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
}
