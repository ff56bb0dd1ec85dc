// The x87 build's floating-point faults: the unit's traps, each handed to the report at the
// faulting instruction (trap_guard_x87.cpp masks them while host code runs). The handler does
// only what is safe there (finding the location, with backtrace primed at installation so that it
// loads nothing then); the report, the console and the window's close run after it returns.
#include "pc/host/float_traps.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>

#include <cfenv>
#include <csignal>
#include <cstdint>

namespace {

constexpr int Traps = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

PcFloatFaultReport report = nullptr;
PcSignalEnd ending = nullptr;

// The fault the handler found, for the report it returns into.
volatile PcFloatFault pendingFault = PcFloatFault::InvalidOperation;
const void* volatile pendingLocation = nullptr;

bool InExecutable(const void* address) {
  Dl_info found = {};
  Dl_info program = {};
  return dladdr(address, &found) != 0 &&
         dladdr(reinterpret_cast<const void*>(report), &program) != 0 &&
         found.dli_fbase == program.dli_fbase;
}

// The x87 unit reports a fault at its next instruction but keeps the address of the one that
// failed; the SSE unit reports at the failing instruction itself.
const void* FaultingInstruction(const ucontext_t& machine) {
  constexpr uint16_t X87ErrorSummary = 0x80;
  const auto* fpu = machine.uc_mcontext.fpregs;
  if (fpu != nullptr && (fpu->swd & X87ErrorSummary) != 0) {
    return reinterpret_cast<const void*>(fpu->rip);
  }
  return reinterpret_cast<const void*>(machine.uc_mcontext.gregs[REG_RIP]);
}

// A fault inside a library is reported where the program called into it: the first return
// address in the executable among the frames above the interrupted one.
const void* InProgram(const void* fault, const void* interrupted) {
  if (InExecutable(fault)) return fault;
  constexpr int MaxFrames = 64;
  void* frames[MaxFrames];
  const int count = backtrace(frames, MaxFrames);
  int frame = 0;
  while (frame < count && frames[frame] != interrupted) ++frame;
  for (++frame; frame < count; ++frame) {
    if (InExecutable(frames[frame])) return static_cast<const char*>(frames[frame]) - 1;
  }
  return fault;
}

PcFloatFault FaultOf(int siCode) {
  switch (siCode) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      return PcFloatFault::DivisionByZero;
    case FPE_FLTOVF:
      return PcFloatFault::Overflow;
    default:
      return PcFloatFault::InvalidOperation;
  }
}

// The kernel's codes of a fault of an instruction; a signal sent with kill, raise, sigqueue and
// the like carries SI_USER or a negative code, one the kernel sends otherwise SI_KERNEL.
bool RaisedByTheArithmetic(const siginfo_t& info) {
  return info.si_code > 0 && info.si_code != SI_KERNEL;
}

[[noreturn]] void ReportPendingFault() {
  report(pendingFault, pendingLocation);
  __builtin_unreachable();
}

// The state the unit is in at a program's start: no fault pending, every trap masked, the x87's
// stack empty, extended precision, rounding to nearest.
void ResetUnit(_libc_fpstate& unit) {
  constexpr uint16_t X87Default = 0x037F;
  constexpr uint32_t SseDefault = 0x1F80;
  unit.cwd = X87Default;
  unit.swd = 0;
  unit.ftw = 0;
  unit.mxcsr = SseDefault;
}

// Makes the interrupted code call ReportPendingFault when the handler returns: below the
// interrupted code's red zone, the stack aligned as at a call, its return address the faulting
// place (for a debugger's backtrace).
void ReturnIntoReport(ucontext_t& machine) {
  constexpr uintptr_t RedZone = 128;
  constexpr uintptr_t StackAlignment = 16;
  greg_t* registers = machine.uc_mcontext.gregs;
  uintptr_t stack = (static_cast<uintptr_t>(registers[REG_RSP]) - RedZone) & ~(StackAlignment - 1);
  stack -= sizeof(uintptr_t);
  *reinterpret_cast<uintptr_t*>(stack) = static_cast<uintptr_t>(registers[REG_RIP]);
  registers[REG_RSP] = static_cast<greg_t>(stack);
  registers[REG_RIP] = reinterpret_cast<greg_t>(&ReportPendingFault);
  if (machine.uc_mcontext.fpregs != nullptr) ResetUnit(*machine.uc_mcontext.fpregs);
}

void OnFloatFault(int signal, siginfo_t* info, void* context) {
  if (!RaisedByTheArithmetic(*info)) {
    ending(signal);
    return;
  }
  auto& machine = *static_cast<ucontext_t*>(context);
  const auto* interrupted = reinterpret_cast<const void*>(machine.uc_mcontext.gregs[REG_RIP]);
  pendingFault = FaultOf(info->si_code);
  pendingLocation = InProgram(FaultingInstruction(machine), interrupted);
  ReturnIntoReport(machine);
}

// The first backtrace loads the unwinder, which allocates: done here, not in the handler.
void PrimeBacktrace() {
  void* frame = nullptr;
  backtrace(&frame, 1);
}

}  // namespace

void PcInstallFloatTraps(PcFloatFaultReport reportFault, PcSignalEnd endBySignal) {
  report = reportFault;
  ending = endBySignal;
  PrimeBacktrace();
  struct sigaction action = {};
  action.sa_sigaction = OnFloatFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(Traps);
}
