// Run-time errors of the emulated PC: the one-line report "Runtime error N at LOCATION." and
// the exit code N, and the floating-point unit's traps that raise them (in the x87 build; the
// software arithmetic reports its faults itself and arms no trap).
#pragma once

#include "pc/host/trap_guard.h"

inline constexpr int PcErrorDivisionByZero = 200;
inline constexpr int PcErrorHeapOverflow = 203;
inline constexpr int PcErrorFloatOverflow = 205;
inline constexpr int PcErrorInvalidFloat = 207;

// Writes the report and ends the program with exit code `code`. The location is a code
// address of the program; the report gives its offset within the executable, in hexadecimal.
[[noreturn]] void PcRunError(int code, const void* location);

// Unmasks the division-by-zero, overflow and invalid-operation traps (underflow and inexact stay
// masked) and turns the fault into the report. Nothing in the software build.
void PcInstallFloatTraps();
