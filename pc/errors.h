// Run-time errors of the emulated PC: the one-line report "Runtime error N at LOCATION." and
// the exit code N. The floating-point faults reach it through pc/host/float_traps.h.
#pragma once

inline constexpr int PcErrorDivisionByZero = 200;
inline constexpr int PcErrorHeapOverflow = 203;
inline constexpr int PcErrorFloatOverflow = 205;
inline constexpr int PcErrorInvalidFloat = 207;

// Writes the report and ends the program with exit code `code`. The location is a code
// address of the program; the report gives its offset within the executable, in hexadecimal.
[[noreturn]] void PcRunError(int code, const void* location);
