// The system's real arithmetic: 64-bit doubles where values are stored, the 80-bit extended type
// where intermediate results are formed, and the conversions to integers.
//
// `Extended` is the x87's own long double (EXTENDED_SOFTWARE=0) or the software type with the
// same results bit for bit (EXTENDED_SOFTWARE=1). Both give Sqrt, ExtendedConstant,
// ExtendedProductSum and ExtendedProductDifference, Round and Trunc to 32 and 16 bits, and
// Round and Trunc of a double; the conversions raise the invalid-operation fault for values
// outside the integer's range, as the floating-point unit does. Those conversions of a double
// are the only plain double operations of the program that can fault: its other ones (sums of
// span steps, sort ranks, the loader's exact conversions) stay within bounds no input passes.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if EXTENDED_SOFTWARE
#include "math3d/extended_software.h"
#else
#include "math3d/extended_x87.h"
#endif

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be done in double precision");

// The sum of two doubles as the floating-point unit forms it, in extended precision and then
// rounded to a double, found without it. The double sum s and its exact error e (two-sum) tell
// whether the extended sum fell on the midpoint between s and its neighbour beyond e; the tie
// then goes to the even one of the two, which is that neighbour when s is odd. Exact for every
// pair whose exact sum is zero or at least 2^-969 and below 2^1023 in magnitude.
inline double ExtendedSum(double a, double b) {
  const double s = a + b;
  const double bPart = s - a;
  const double e = (a - (s - bPart)) + (b - bPart);
  const auto bits = std::bit_cast<uint64_t>(s);
  const double ulp = std::bit_cast<double>((bits & 0x7FF0000000000000u) - (uint64_t{52} << 52));
  const bool onMidpoint = std::fabs(e) >= ulp * (2047.0 / 4096.0);
  if (((bits & 1u) != 0) & onMidpoint) [[unlikely]] {
    return std::bit_cast<double>(std::signbit(e) == std::signbit(s) ? bits + 1 : bits - 1);
  }
  return s;
}

// a + b in extended precision, stored as a double: the x87's own sum, or in a software build
// ExtendedSum, wherever that is exact (a result of zero, or from 2^-968 up to 2^1022 in
// magnitude), and the software type elsewhere.
inline double StoredSum(double a, double b) {
#if EXTENDED_SOFTWARE
  const double s = ExtendedSum(a, b);
  const double magnitude = std::fabs(s);
  if ((magnitude >= 0x1p-968 && magnitude < 0x1p1022) || s == 0) [[likely]]
    return s;
#endif
  return static_cast<double>(static_cast<Extended>(a) + b);
}
