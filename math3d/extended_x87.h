// The extended type of the x87 build: the floating-point unit's own 80-bit long double, with
// its traps turned into the run-time errors by the emulated PC.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");

using Extended = long double;

// significand x 2^-shift, exactly: the way to write a constant that a double cannot hold.
constexpr Extended ExtendedConstant(uint64_t significand, int shift) {
  return static_cast<Extended>(significand) / static_cast<Extended>(uint64_t{1} << shift);
}

// Each operation below is a few instructions of the floating-point unit, kept inline in every
// build, unoptimised ones too, so that a fault it raises is reported in the routine that asked
// for it, as in the optimised builds.
#define X87_INLINE [[gnu::always_inline]] inline

// The sums of two products that turn a point, each product and the sum in extended precision
// and the sum then rounded to a double.
X87_INLINE double ExtendedProductSum(double a, double b, double c, double d) {
  return static_cast<double>(static_cast<Extended>(a) * b + static_cast<Extended>(c) * d);
}

X87_INLINE double ExtendedProductDifference(double a, double b, double c, double d) {
  return static_cast<double>(static_cast<Extended>(a) * b - static_cast<Extended>(c) * d);
}

// The unit's own square root: a C library's sqrtl need not be it (mingw-w64's gives a NaN for
// a negative number without raising the invalid operation).
X87_INLINE Extended Sqrt(Extended value) {
  Extended result;
  asm volatile("fsqrt\n\tfwait" : "=t"(result) : "0"(value));
  return result;
}

// Rounds to the nearest integer, an exact half going to the even neighbour.
X87_INLINE int32_t Round(Extended value) {
  int32_t result;
  asm volatile("fistpl %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

// Truncates toward zero.
X87_INLINE int32_t Trunc(Extended value) {
  int32_t result;
  asm volatile("fisttpl %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

// The same to 16 bits.
X87_INLINE int16_t Round16(Extended value) {
  int16_t result;
  asm volatile("fistps %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

X87_INLINE int16_t Trunc16(Extended value) {
  int16_t result;
  asm volatile("fisttps %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

// The same conversions of a double, made by the SSE unit: its rounding mode and its unmasked
// invalid-operation fault are the floating-point unit's, so every double gives the same integer
// or the same fault, without the trip through the x87 stack.
X87_INLINE int32_t Round(double value) {
  int32_t result;
  asm volatile("cvtsd2si %1, %0" : "=r"(result) : "x"(value));
  return result;
}

X87_INLINE int32_t Trunc(double value) {
  int32_t result;
  asm volatile("cvttsd2si %1, %0" : "=r"(result) : "x"(value));
  return result;
}
