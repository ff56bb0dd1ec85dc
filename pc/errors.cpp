// Run-time errors and the floating-point unit's traps. The report names the failing code by its
// offset in the executable file, so `addr2line -e polivista 0xLOCATION` finds its source line.
#include "pc/errors.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <ucontext.h>

#include <cfenv>
#include <csignal>
#include <cstdint>
#include <string>

#include "pc/console.h"
#include "pc/exit.h"

namespace {

constexpr int Traps = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// The executable's load address: the first object the dynamic linker lists is the program.
uintptr_t ExecutableBase() {
  uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        *static_cast<uintptr_t*>(data) = info->dlpi_addr;
        return 1;
      },
      &base);
  return base;
}

// At least eight uppercase hexadecimal digits.
std::string Hex(uintptr_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value != 0 || digits.size() < 8);
  return digits;
}

bool InExecutable(const void* address) {
  Dl_info found = {};
  Dl_info program = {};
  return dladdr(address, &found) != 0 &&
         dladdr(reinterpret_cast<const void*>(&PcRunError), &program) != 0 &&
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

int FaultCode(int siCode) {
  switch (siCode) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      return PcErrorDivisionByZero;
    case FPE_FLTOVF:
      return PcErrorFloatOverflow;
    default:
      return PcErrorInvalidFloat;
  }
}

// The handler runs with the unit's state reset, its traps masked, so the report computes safely.
void OnFloatFault(int, siginfo_t* info, void* context) {
  const auto& machine = *static_cast<const ucontext_t*>(context);
  const auto* interrupted = reinterpret_cast<const void*>(machine.uc_mcontext.gregs[REG_RIP]);
  PcRunError(FaultCode(info->si_code), InProgram(FaultingInstruction(machine), interrupted));
}

}  // namespace

void PcRunError(int code, const void* location) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(location) - ExecutableBase();
  PcConsoleOut("Runtime error " + std::to_string(code) + " at " + Hex(offset) + ".\r\n");
  PcExit(code);
}

void PcInstallFloatTraps() {
  struct sigaction action = {};
  action.sa_sigaction = OnFloatFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(Traps);
}
