// The floating-point unit's own answers, for the comparison with the software extended type:
// each operation on the x87 (or, for the conversions of a double, the SSE unit) with its traps
// masked, and the faults it flagged.
#pragma once

#include <cstdint>

// Faults as bits, the same for both sides of the comparison.
inline constexpr unsigned NoFault = 0;
inline constexpr unsigned InvalidBit = 1;
inline constexpr unsigned DivisionByZeroBit = 2;
inline constexpr unsigned OverflowBit = 4;

// The 80-bit encoding: the sign and exponent word and the significand.
struct Bits80 {
  uint16_t signExponent;
  uint64_t significand;
  bool operator==(const Bits80&) const = default;
};

enum class Binary { Add, Subtract, Multiply, Divide };
enum class ToInt { Round32, Trunc32, Round16, Trunc16 };

// Each returns the result and sets `faults` to the faults the operation flagged.
Bits80 X87Binary(Binary op, Bits80 a, Bits80 b, unsigned& faults);
Bits80 X87Sqrt(Bits80 a, unsigned& faults);
Bits80 X87FromDouble(double value, unsigned& faults);
Bits80 X87FromInteger(int64_t value);
double X87ToDouble(Bits80 a, unsigned& faults);
int32_t X87ToInteger(ToInt op, Bits80 a, unsigned& faults);
int32_t SseToInteger(bool nearest, double value, unsigned& faults);

// double(a * b + c * d), or with -, each operation in extended precision.
double X87ProductSum(bool subtract, double a, double b, double c, double d, unsigned& faults);

enum class Relation { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// A comparison as the compiler makes it.
bool X87Compare(Relation relation, Bits80 a, Bits80 b, unsigned& faults);
