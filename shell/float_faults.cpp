/*
 * Hooks the software arithmetic's faults and passes each one on, translated, with the location of
 * the operation.
 */
#include "shell/float_faults.h"

#include "math3d/reals.h"
#include "pc/errors.h"

namespace {

PcFloatFault FaultOf(ExtendedFault fault) {
  switch (fault) {
    case ExtendedFault::DivisionByZero:
      return PcFloatFault::DivisionByZero;
    case ExtendedFault::Overflow:
      return PcFloatFault::Overflow;
    case ExtendedFault::InvalidOperation:
      break;
  }
  // Reached by the break above, and by any value outside the listed kinds.
  return PcFloatFault::InvalidOperation;
}

void ReportFloatFault(ExtendedFault fault, const void* location) {
  PcReportFloatFault(FaultOf(fault), location);
}

}  // namespace

void ReportFloatFaults() {
  SetExtendedFaultHook(ReportFloatFault);
}
