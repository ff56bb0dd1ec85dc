// Conversions from reals to integers as the system's arithmetic makes them.
//
// Extended precision is the x87 80-bit type; results are rounded to 64-bit doubles where they
// are stored. Both conversions raise the invalid-operation fault for values outside the 32-bit
// range, as the floating-point unit does.
#pragma once

#include <cfloat>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");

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
