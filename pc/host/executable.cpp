#include "pc/host/executable.h"

#if !defined(__EMSCRIPTEN__)
#include <link.h>
#endif

// The first object the dynamic linker lists is the program.
uintptr_t PcExecutableBase() {
#if defined(__EMSCRIPTEN__)
  return 0;
#else
  uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        *static_cast<uintptr_t*>(data) = info->dlpi_addr;
        return 1;
      },
      &base);
  return base;
#endif
}
