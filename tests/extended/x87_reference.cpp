// The hardware side of the comparison. Operands pass through volatile variables after the flags
// are cleared and results before they are read, so that no operation moves across either.
#include "tests/extended/x87_reference.h"

#include <cfenv>
#include <cstring>

#include "math3d/extended_x87.h"

namespace {

// On x86 a long double in memory is the 8-byte significand followed by the 2-byte sign and
// exponent word, so two copies rebuild it bit for bit, with no conversion that could alter a NaN.
// For example, signExponent 0x3FFF with significand 0x8000000000000000 is 1.0.
long double ToLong(Bits80 bits) {
  long double value = 0;
  std::memcpy(&value, &bits.significand, sizeof bits.significand);
  std::memcpy(reinterpret_cast<char*>(&value) + sizeof bits.significand, &bits.signExponent,
              sizeof bits.signExponent);
  return value;
}

// The reverse of ToLong. The padding after the tenth byte is left behind, so it cannot disturb a
// comparison of two Bits80.
Bits80 FromLong(long double value) {
  Bits80 bits{};
  std::memcpy(&bits.significand, &value, sizeof bits.significand);
  std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&value) + sizeof bits.significand,
              sizeof bits.signExponent);
  return bits;
}

void ClearFlags() {
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Underflow and inexact are left out, so a merely rounded result reports NoFault.
unsigned Flags() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) != 0 ? InvalidBit : 0) |
         ((raised & FE_DIVBYZERO) != 0 ? DivisionByZeroBit : 0) |
         ((raised & FE_OVERFLOW) != 0 ? OverflowBit : 0);
}

}  // namespace

// The flags tell apart cases whose results are both special: 1 / 0 gives infinity with
// DivisionByZeroBit, 0 / 0 a NaN with InvalidBit.
Bits80 X87Binary(Binary op, Bits80 a, Bits80 b, unsigned& faults) {
  volatile long double x = ToLong(a);
  volatile long double y = ToLong(b);
  volatile long double result = 0;
  ClearFlags();
  switch (op) {
    case Binary::Add:
      result = x + y;
      break;
    case Binary::Subtract:
      result = x - y;
      break;
    case Binary::Multiply:
      result = x * y;
      break;
    case Binary::Divide:
      result = x / y;
      break;
  }
  faults = Flags();
  return FromLong(result);
}

Bits80 X87Sqrt(Bits80 a, unsigned& faults) {
  volatile long double x = ToLong(a);
  ClearFlags();
  volatile long double result = Sqrt(x);
  faults = Flags();
  return FromLong(result);
}

Bits80 X87FromDouble(double value, unsigned& faults) {
  volatile double x = value;
  ClearFlags();
  volatile long double result = x;
  faults = Flags();
  return FromLong(result);
}

// The 64-bit significand holds the magnitude of every int64_t, up to 2^63, so the conversion is
// exact and there are no faults to report.
Bits80 X87FromInteger(int64_t value) {
  volatile int64_t x = value;
  volatile long double result = x;
  return FromLong(result);
}

double X87ToDouble(Bits80 a, unsigned& faults) {
  volatile long double x = ToLong(a);
  ClearFlags();
  // The store narrows to double, so it must come before Flags: 2^1024 is finite in extended
  // precision but becomes infinity here and sets OverflowBit.
  volatile double result = static_cast<double>(x);
  faults = Flags();
  return result;
}

int32_t X87ToInteger(ToInt op, Bits80 a, unsigned& faults) {
  volatile long double x = ToLong(a);
  int32_t result = 0;
  ClearFlags();
  switch (op) {
    case ToInt::Round32:
      result = Round(x);
      break;
    case ToInt::Trunc32:
      result = Trunc(x);
      break;
    case ToInt::Round16:
      result = Round16(x);
      break;
    case ToInt::Trunc16:
      result = Trunc16(x);
      break;
  }
  faults = Flags();
  return result;
}

int32_t SseToInteger(bool nearest, double value, unsigned& faults) {
  volatile double x = value;
  ClearFlags();
  // x is read here, after the flags are cleared, and as a double, where X87ToInteger passes a long
  // double to the same names.
  const int32_t result = nearest ? Round(static_cast<double>(x)) : Trunc(static_cast<double>(x));
  faults = Flags();
  return result;
}

// The intermediate range matters: with subtract and all four operands 1e200, both products are
// 1e400, finite in extended precision, and the result is 0 without a fault, where double products
// would overflow.
double X87ProductSum(bool subtract, double a, double b, double c, double d, unsigned& faults) {
  volatile double p = a;
  volatile double q = b;
  volatile double r = c;
  volatile double t = d;
  ClearFlags();
  volatile double result =
      subtract ? ExtendedProductDifference(p, q, r, t) : ExtendedProductSum(p, q, r, t);
  faults = Flags();
  return result;
}

// A NaN operand is unordered: NotEqual gives true and the other five relations false.
bool X87Compare(Relation relation, Bits80 a, Bits80 b, unsigned& faults) {
  volatile long double x = ToLong(a);
  volatile long double y = ToLong(b);
  volatile bool result = false;
  ClearFlags();
  switch (relation) {
    case Relation::Equal:
      result = x == y;
      break;
    case Relation::NotEqual:
      result = x != y;
      break;
    case Relation::Less:
      result = x < y;
      break;
    case Relation::LessEqual:
      result = x <= y;
      break;
    case Relation::Greater:
      result = x > y;
      break;
    case Relation::GreaterEqual:
      result = x >= y;
      break;
  }
  faults = Flags();
  return result;
}
