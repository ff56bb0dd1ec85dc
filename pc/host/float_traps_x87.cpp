// The x87 build's floating-point faults: the unit's traps, each handed to the report at the
// faulting instruction (trap_guard_x87.cpp masks them while host code runs).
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

// The handler runs with the unit's state reset, its traps masked, so the report computes safely.
void OnFloatFault(int, siginfo_t* info, void* context) {
  const auto& machine = *static_cast<const ucontext_t*>(context);
  const auto* interrupted = reinterpret_cast<const void*>(machine.uc_mcontext.gregs[REG_RIP]);
  report(FaultOf(info->si_code), InProgram(FaultingInstruction(machine), interrupted));
}

}  // namespace

void PcInstallFloatTraps(PcFloatFaultReport reportFault) {
  report = reportFault;
  struct sigaction action = {};
  action.sa_sigaction = OnFloatFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(Traps);
}
