// The floating-point faults' traps: in the x87 build (float_traps_x87.cpp) the unit's traps,
// turned into the run-time error report (pc/errors.h) at the faulting instruction; in the
// software build (float_traps_none.cpp) none, as its arithmetic reports its faults itself.
#pragma once

// Unmasks the division-by-zero, overflow and invalid-operation traps (underflow and inexact stay
// masked) and turns the fault into the report. Nothing in the software build.
void PcInstallFloatTraps();
