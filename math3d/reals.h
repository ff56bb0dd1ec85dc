// Conversions from reals to integers as the system's arithmetic makes them.
//
// Extended precision is the x87 80-bit type; results are rounded to 64-bit doubles where they
// are stored. Both conversions raise the invalid-operation fault for values outside the 32-bit
// range, as the floating-point unit does.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be done in double precision");

using Extended = long double;

// Rounds to the nearest integer, an exact half going to the even neighbour.
inline int32_t Round(Extended value) {
  int32_t result;
  asm volatile("fistpl %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

// Truncates toward zero.
inline int32_t Trunc(Extended value) {
  int32_t result;
  asm volatile("fisttpl %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

// The same conversions of a double, made by the SSE unit: its rounding mode and its unmasked
// invalid-operation fault are the floating-point unit's, so every double gives the same integer
// or the same fault, without the trip through the x87 stack.
inline int32_t Round(double value) {
  int32_t result;
  asm volatile("cvtsd2si %1, %0" : "=r"(result) : "x"(value));
  return result;
}

inline int32_t Trunc(double value) {
  int32_t result;
  asm volatile("cvttsd2si %1, %0" : "=r"(result) : "x"(value));
  return result;
}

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
