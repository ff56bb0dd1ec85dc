// The floating-point units' traps on Windows, both at once as the C library's feenableexcept
// sets them on Linux: the x87's control word and the SSE unit's MXCSR. The bits are fenv.h's
// FE_ flags, which are the units' own. (Windows's _controlfp sets only the SSE unit's.)
#pragma once

#include <cfenv>
#include <cstdint>

inline constexpr int FloatTrapBits = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The traps unmasked now, of FE_ALL_EXCEPT.
inline int FloatTrapsUnmasked() {
  uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  return ~control & FE_ALL_EXCEPT;
}

// Unmasks exactly `traps` in both units, after clearing every flag raised so far (a flag that
// is raised and unmasked would trap at the next instruction).
inline void SetFloatTraps(int traps) {
  constexpr int MxcsrMaskShift = 7;
  uint16_t control = 0;
  uint32_t mxcsr = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  control = static_cast<uint16_t>((control & ~FE_ALL_EXCEPT) | (~traps & FE_ALL_EXCEPT));
  mxcsr = (mxcsr & ~static_cast<uint32_t>(FE_ALL_EXCEPT | FE_ALL_EXCEPT << MxcsrMaskShift)) |
          static_cast<uint32_t>(~traps & FE_ALL_EXCEPT) << MxcsrMaskShift;
  asm volatile("fnclex");
  asm volatile("fldcw %0" : : "m"(control));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// The x87 at 64-bit precision, as the PC computes: a thread other than the main one starts at
// 53 bits on Windows.
inline void SetExtendedPrecision() {
  constexpr uint16_t PrecisionControl = 0x300;
  uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control |= PrecisionControl;
  asm volatile("fldcw %0" : : "m"(control));
}
