// Run-time errors. The report names the failing code by its offset in the executable file, so
// `addr2line -e polivista 0xLOCATION` finds its source line.
#include "pc/errors.h"

#include <cstdint>
#include <string>

#include "pc/console.h"
#include "pc/exit.h"
#include "pc/host/executable.h"

namespace {

// At least eight uppercase hexadecimal digits.
std::string Hex(uintptr_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value != 0 || digits.size() < 8);
  return digits;
}

}  // namespace

void PcRunError(int code, const void* location) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(location) - PcExecutableBase();
  PcConsoleOut("Runtime error " + std::to_string(code) + " at " + Hex(offset) + ".\r\n");
  PcExit(code);
}

void PcReportFloatFault(PcFloatFault fault, const void* location) {
  switch (fault) {
    case PcFloatFault::DivisionByZero:
      PcRunError(PcErrorDivisionByZero, location);
    case PcFloatFault::Overflow:
      PcRunError(PcErrorFloatOverflow, location);
    case PcFloatFault::InvalidOperation:
      break;
  }
  PcRunError(PcErrorInvalidFloat, location);
}
