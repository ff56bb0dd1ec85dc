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

// The sums of two products that turn a point, each product and the sum in extended precision
// and the sum then rounded to a double.
inline double ExtendedProductSum(double a, double b, double c, double d) {
  return static_cast<double>(static_cast<Extended>(a) * b + static_cast<Extended>(c) * d);
}

inline double ExtendedProductDifference(double a, double b, double c, double d) {
  return static_cast<double>(static_cast<Extended>(a) * b - static_cast<Extended>(c) * d);
}

inline Extended Sqrt(Extended value) {
  return sqrtl(value);
}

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

// The same to 16 bits.
inline int16_t Round16(Extended value) {
  int16_t result;
  asm volatile("fistps %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
  return result;
}

inline int16_t Trunc16(Extended value) {
  int16_t result;
  asm volatile("fisttps %0\n\tfwait" : "=m"(result) : "t"(value) : "st");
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
