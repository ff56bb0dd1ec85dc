#include "shell/float_faults.h"

#include "math3d/reals.h"
#include "pc/errors.h"

namespace {

void ReportFloatFault(ExtendedFault fault, const void* location) {
  switch (fault) {
    case ExtendedFault::DivisionByZero:
      PcRunError(PcErrorDivisionByZero, location);
    case ExtendedFault::Overflow:
      PcRunError(PcErrorFloatOverflow, location);
    case ExtendedFault::InvalidOperation:
      break;
  }
  PcRunError(PcErrorInvalidFloat, location);
}

}  // namespace

void ReportFloatFaults() {
  SetExtendedFaultHook(ReportFloatFault);
}
