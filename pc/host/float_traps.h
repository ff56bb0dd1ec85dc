// The floating-point faults' traps: in the x87 build (float_traps_x87.cpp) the unit's traps, each
// fault handed to the report the machine installs (PcReportFloatFault, the run-time error) with
// the faulting instruction; in the software build (float_traps_none.cpp) none, as its arithmetic
// reports its faults itself.
#pragma once

enum class PcFloatFault { DivisionByZero, Overflow, InvalidOperation };

// Ends the program; `location` is the faulting instruction in the program.
using PcFloatFaultReport = void (*)(PcFloatFault fault, const void* location);

// Ends the program by `signal`, as every ending signal does (PcEndBySignal, pc/exit.h); safe in a
// signal handler.
using PcSignalEnd = void (*)(int signal);

// Unmasks the division-by-zero, overflow and invalid-operation traps (underflow and inexact stay
// masked) and hands each fault to `report`, outside the signal handler: the handler returns into
// the report, as if the faulting instruction had called it, with the unit's state reset, so that
// the way out runs as ordinary code. A SIGFPE that no arithmetic of the program raised (sent by
// another process, or by raise or kill) is no fault: it goes to `ending`, in either build.
void PcInstallFloatTraps(PcFloatFaultReport report, PcSignalEnd ending);
