// The x87 build's floating-point faults on Windows: the units' traps, each caught by a vectored
// exception handler and handed to the report at the faulting instruction (trap_guard_x87_windows
// masks them while host code runs). As on Linux the handler only finds the fault and its place,
// and returns into the report, the unit reset. Windows has no signal that another process sends:
// every fault is the program's.
#include <windows.h>

#include <cstdint>

#include "pc/host/float_traps.h"
#include "pc/host/float_unit_windows.h"

namespace {

PcFloatFaultReport report = nullptr;

// The fault the handler found, for the report it returns into.
volatile PcFloatFault pendingFault = PcFloatFault::InvalidOperation;
const void* volatile pendingLocation = nullptr;

bool InExecutable(DWORD64 address) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             reinterpret_cast<LPCWSTR>(address), &module) != 0 &&
         module == GetModuleHandleW(nullptr);
}

// The x87 unit reports a fault at its next instruction but keeps the address of the one that
// failed (in the saved state's last instruction pointer, 64 bits in three fields); the SSE unit
// reports at the failing instruction itself.
DWORD64 FaultingInstruction(const CONTEXT& machine) {
  constexpr uint16_t X87ErrorSummary = 0x80;
  const XMM_SAVE_AREA32& x87 = machine.FltSave;
  if ((x87.StatusWord & X87ErrorSummary) == 0) return machine.Rip;
  return static_cast<DWORD64>(x87.ErrorOffset) | static_cast<DWORD64>(x87.ErrorSelector) << 32 |
         static_cast<DWORD64>(x87.Reserved1) << 48;
}

// A fault inside a system DLL is reported where the program called into it: the first return
// address in the executable found by unwinding the interrupted frames.
DWORD64 InProgram(DWORD64 fault, CONTEXT frame) {
  if (InExecutable(fault)) return fault;
  constexpr int MaxFrames = 64;
  for (int i = 0; i < MaxFrames && frame.Rip != 0; ++i) {
    DWORD64 base = 0;
    const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(frame.Rip, &base, nullptr);
    if (function == nullptr) {  // a leaf: its return address is on the top of the stack
      frame.Rip = *reinterpret_cast<const DWORD64*>(frame.Rsp);
      frame.Rsp += sizeof(DWORD64);
    } else {
      void* handlerData = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, frame.Rip, function, &frame, &handlerData,
                       &establisher, nullptr);
    }
    if (frame.Rip != 0 && InExecutable(frame.Rip)) return frame.Rip - 1;
  }
  return fault;
}

// The SSE unit raises one exception for whichever flags its instruction set: the first of them
// that is unmasked, in the order the x87 would have reported them.
bool FaultOf(const EXCEPTION_RECORD& record, const CONTEXT& machine, PcFloatFault& fault) {
  switch (record.ExceptionCode) {
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      fault = PcFloatFault::DivisionByZero;
      return true;
    case EXCEPTION_FLT_OVERFLOW:
      fault = PcFloatFault::Overflow;
      return true;
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
      fault = PcFloatFault::InvalidOperation;
      return true;
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS: {
      const DWORD raised = machine.MxCsr & FloatTrapBits;
      fault = (raised & FE_INVALID) != 0     ? PcFloatFault::InvalidOperation
              : (raised & FE_DIVBYZERO) != 0 ? PcFloatFault::DivisionByZero
                                             : PcFloatFault::Overflow;
      return true;
    }
    default:
      return false;
  }
}

[[noreturn]] void ReportPendingFault() {
  report(pendingFault, pendingLocation);
  __builtin_unreachable();
}

// The state the units are in at a program's start: no fault pending, every trap masked, the x87's
// stack empty, extended precision, rounding to nearest. Unlike a Linux signal handler's, this
// state is the interrupted code's, the fault still pending in it.
void ResetUnits(CONTEXT& machine) {
  constexpr uint16_t X87Default = 0x037F;
  constexpr uint32_t SseDefault = 0x1F80;
  machine.FltSave.ControlWord = X87Default;
  machine.FltSave.StatusWord = 0;
  machine.FltSave.TagWord = 0;
  machine.FltSave.MxCsr = SseDefault;
  machine.MxCsr = SseDefault;
}

// Makes the interrupted code call ReportPendingFault when the handler returns: below the
// interrupted code's stack, aligned as at a call with the 32 bytes a callee may use above its
// return address, which is the faulting place (for a debugger's backtrace).
void ReturnIntoReport(CONTEXT& machine) {
  constexpr DWORD64 Below = 128;
  constexpr DWORD64 StackAlignment = 16;
  constexpr DWORD64 HomeArea = 32;
  DWORD64 stack = ((machine.Rsp - Below) & ~(StackAlignment - 1)) - HomeArea;
  stack -= sizeof(DWORD64);
  *reinterpret_cast<DWORD64*>(stack) = machine.Rip;
  machine.Rsp = stack;
  machine.Rip = reinterpret_cast<DWORD64>(&ReportPendingFault);
  ResetUnits(machine);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
  PcFloatFault fault{};
  CONTEXT& machine = *exception->ContextRecord;
  if (!FaultOf(*exception->ExceptionRecord, machine, fault)) return EXCEPTION_CONTINUE_SEARCH;
  pendingFault = fault;
  pendingLocation = reinterpret_cast<const void*>(InProgram(FaultingInstruction(machine), machine));
  ReturnIntoReport(machine);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void PcInstallFloatTraps(PcFloatFaultReport reportFault, PcSignalEnd) {
  report = reportFault;
  static const bool installed = AddVectoredExceptionHandler(1, OnException) != nullptr;
  (void)installed;
  SetExtendedPrecision();
  SetFloatTraps(FloatTrapBits);
}
