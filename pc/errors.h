// Run-time errors of the emulated PC: the one-line report "Runtime error N at LOCATION." and
// the exit code N, also for the floating-point faults (pc/host/float_traps.h).
#pragma once

#include "pc/host/float_traps.h"

inline constexpr int PcErrorDivisionByZero = 200;
inline constexpr int PcErrorHeapOverflow = 203;
inline constexpr int PcErrorFloatOverflow = 205;
inline constexpr int PcErrorInvalidFloat = 207;

// Writes the report and ends the program with exit code `code`. The location is a code
// address of the program; the report gives its offset within the executable, in hexadecimal.
[[noreturn]] void PcRunError(int code, const void* location);

// The code of the run-time error the program is ending with; 0 while none was reported.
int PcRunErrorCode();

// What a run-time error's code, or the DOS error code of a file, means, in Spanish for the
// user ("acceso denegado"); "error desconocido" for a code that has no name here.
const char* PcErrorMeaning(int code);

// Forgets the run-time error reported, as at power-on.
void PcErrorsReset();

// The run-time error of a floating-point fault: division by zero 200, overflow 205, invalid
// operation 207.
[[noreturn]] void PcReportFloatFault(PcFloatFault fault, const void* location);
