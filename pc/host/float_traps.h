// The floating-point faults' traps: in the x87 build (float_traps_x87.cpp) the unit's traps, each
// fault handed to the report the machine installs (PcReportFloatFault, the run-time error) with
// the faulting instruction; in the software build (float_traps_none.cpp) none, as its arithmetic
// reports its faults itself.
#pragma once

enum class PcFloatFault { DivisionByZero, Overflow, InvalidOperation };

// Ends the program; `location` is the faulting instruction in the program.
using PcFloatFaultReport = void (*)(PcFloatFault fault, const void* location);

// Unmasks the division-by-zero, overflow and invalid-operation traps (underflow and inexact stay
// masked) and hands each fault to `report`. Nothing in the software build.
void PcInstallFloatTraps(PcFloatFaultReport report);
