// The extended type in software: the 80-bit format of the x87 (a sign, a 15-bit exponent biased
// by 16383 and a 64-bit significand with its integer bit), with the x87's results bit for bit
// at 64-bit precision and rounding to nearest, ties to even.
//
// Every operation rounds once to the extended format; a conversion to double rounds that result
// again. Denormals, infinities, signed zeros and NaNs behave as on the x87: an operation on an
// SNaN quiets it, of two NaNs the quiet one, else the one with the larger significand, wins,
// and an invalid operation gives the default NaN. An invalid operation, a division by zero and
// an overflow are faults (underflow and inexact results are not): each is passed to the fault
// hook, with the place of the operation in the program, and when the hook returns the result is
// the x87's answer with that fault masked.
//
// Operands are the encodings the operations make: no unnormals, pseudo-NaNs or
// pseudo-infinities. Normal operands, and zeros, take the inline paths; all others, and results
// that leave the normal range, go through the out-of-line routines. The sums of two products
// that turn points have a path of their own in hardware doubles (ExtendedProductSum).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>

enum class ExtendedFault : uint8_t { InvalidOperation, DivisionByZero, Overflow };

// `location` is an address inside the call of the out-of-line routine that found the fault.
using ExtendedFaultHook = void (*)(ExtendedFault fault, const void* location);

// Installs the hook (nullptr: none, every fault masked).
void SetExtendedFaultHook(ExtendedFaultHook hook);

class Extended;

// The inline paths are kept inline even where the compiler would weigh them too large: called
// out of line, they cost more than they compute.
#define EXTENDED_INLINE [[gnu::always_inline]] inline

namespace extended_detail {

using Wide = unsigned __int128;

inline constexpr uint32_t Bias = 16383;
inline constexpr uint32_t MaxExponent = 0x7FFF;
inline constexpr uint64_t IntegerBit = uint64_t{1} << 63;
inline constexpr uint16_t SignBit = 0x8000;

// The 128-bit operations that a 32-bit target, WebAssembly's, does by library calls (a product,
// a shift by a variable count): there they are done by halves of 64 bits, which it has
// instructions for; so is the division (DivideWide) wherever the processor has no instruction
// for it. The halves' routines are built everywhere, so that the tests can hold them against the
// compiler's 128-bit arithmetic.
#if defined(__wasm__)
#define EXTENDED_BY_HALVES 1
#else
#define EXTENDED_BY_HALVES 0
#endif

inline constexpr uint64_t LowHalf = 0xFFFFFFFFu;

EXTENDED_INLINE constexpr uint64_t High(Wide value) {
  return static_cast<uint64_t>(value >> 64);
}
EXTENDED_INLINE constexpr Wide Join(uint64_t high, uint64_t low) {
  return (static_cast<Wide>(high) << 64) | low;
}

// a b from four products of 32-bit halves.
EXTENDED_INLINE constexpr Wide ProductByHalves(uint64_t a, uint64_t b) {
  const uint64_t low = (a & LowHalf) * (b & LowHalf);
  const uint64_t cross1 = (a >> 32) * (b & LowHalf);
  const uint64_t cross2 = (a & LowHalf) * (b >> 32);
  const uint64_t middle = (low >> 32) + (cross1 & LowHalf) + (cross2 & LowHalf);
  const uint64_t high = (a >> 32) * (b >> 32) + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32);
  return Join(high, (middle << 32) | (low & LowHalf));
}

// value >> count and value << count, count from 0 to 127.
EXTENDED_INLINE constexpr Wide ShiftRightByHalves(Wide value, int count) {
  const uint64_t high = High(value);
  if (count >= 64) return high >> (count - 64);
  if (count == 0) return value;
  return Join(high >> count, (static_cast<uint64_t>(value) >> count) | (high << (64 - count)));
}
EXTENDED_INLINE constexpr Wide ShiftLeftByHalves(Wide value, int count) {
  const auto low = static_cast<uint64_t>(value);
  if (count >= 64) return Join(low << (count - 64), 0);
  if (count == 0) return value;
  return Join((High(value) << count) | (low >> (64 - count)), low << count);
}

// One 32-bit digit of the quotient of top × 2^32 + next (next below 2^32, top below the
// divisor) by the divisor d1 × 2^32 + d0 with its top bit set: estimated from d1 alone, which is
// at most two too large, and corrected by the next digit.
EXTENDED_INLINE constexpr uint64_t QuotientDigit(uint64_t top, uint64_t next, uint64_t d1,
                                                 uint64_t d0) {
  uint64_t digit = top / d1;
  uint64_t rest = top - digit * d1;
  while (digit > LowHalf || digit * d0 > ((rest << 32) | next)) {
    --digit;
    rest += d1;
    if (rest > LowHalf) break;
  }
  return digit;
}

// The quotient and the remainder of high × 2^64 + low by a divisor with its top bit set, high
// below the divisor: long division in two 32-bit digits.
EXTENDED_INLINE constexpr uint64_t DivideByHalves(uint64_t high, uint64_t low, uint64_t divisor,
                                                  uint64_t& remainder) {
  const uint64_t d1 = divisor >> 32;
  const uint64_t d0 = divisor & LowHalf;
  const uint64_t first = QuotientDigit(high, low >> 32, d1, d0);
  const uint64_t partial = (high << 32) + (low >> 32) - first * divisor;
  const uint64_t second = QuotientDigit(partial, low & LowHalf, d1, d0);
  remainder = (partial << 32) + (low & LowHalf) - second * divisor;
  return (first << 32) | second;
}

EXTENDED_INLINE constexpr Wide Product(uint64_t a, uint64_t b) {
#if EXTENDED_BY_HALVES
  return ProductByHalves(a, b);
#else
  return static_cast<Wide>(a) * b;
#endif
}
EXTENDED_INLINE constexpr Wide ShiftRight(Wide value, int count) {
#if EXTENDED_BY_HALVES
  return ShiftRightByHalves(value, count);
#else
  return value >> count;
#endif
}
EXTENDED_INLINE constexpr Wide ShiftLeft(Wide value, int count) {
#if EXTENDED_BY_HALVES
  return ShiftLeftByHalves(value, count);
#else
  return value << count;
#endif
}

// The out-of-line routines: every case the inline paths leave to them.
Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
Extended FromDouble(double value);
double ToDouble(Extended value);
double ProductSum(double a, double b, double c, double d, bool subtract);
int32_t ToInteger(Extended value, int bits, bool nearest);
int32_t InvalidDoubleToInteger();

// -1, 0, 1, or 2 when unordered; a NaN is a fault when `signaling`, an SNaN always.
int Compare(Extended a, Extended b, bool signaling);

}  // namespace extended_detail

class Extended {
 public:
  constexpr Extended() = default;
  Extended(double value);  // NOLINT(google-explicit-constructor): exact, as the x87 loads it
  template <std::integral Integer>
  constexpr Extended(Integer value) {  // NOLINT(google-explicit-constructor): exact
    FromInteger(value);
  }
  operator double() const;  // NOLINT(google-explicit-constructor): rounded to a double
  explicit operator long double() const;

  // The value with the given sign and exponent field and the significand as stored.
  static constexpr Extended FromBits(uint16_t signExponent, uint64_t significand) {
    Extended value;
    value.signExponent_ = signExponent;
    value.significand_ = significand;
    return value;
  }
  constexpr uint16_t SignExponent() const { return static_cast<uint16_t>(signExponent_); }
  constexpr uint64_t Significand() const { return significand_; }
  constexpr uint32_t ExponentField() const { return signExponent_ & extended_detail::MaxExponent; }
  constexpr bool Negative() const { return (signExponent_ & extended_detail::SignBit) != 0; }

  // A finite value that is neither zero nor a denormal.
  constexpr bool IsNormal() const { return ExponentField() - 1 < extended_detail::MaxExponent - 1; }
  constexpr bool IsZero() const { return ExponentField() == 0 && significand_ == 0; }

  friend Extended operator-(Extended value) {
    value.signExponent_ ^= extended_detail::SignBit;
    return value;
  }
  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);

 private:
  template <std::integral Integer>
  constexpr void FromInteger(Integer value) {
    if (value == 0) return;
    const bool negative = value < 0;
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    signExponent_ = (negative ? extended_detail::SignBit : 0) |
                    (extended_detail::Bias + 63 - static_cast<uint32_t>(shift));
  }

  uint64_t significand_ = 0;
  uint32_t signExponent_ = 0;  // 16 bits held in 32, which the processor loads and stores whole
};

namespace extended_detail {

// A finite value with its exponent unbounded: magnitude × 2^(exponent - Bias - 127).
// The magnitude is held as two words: the compiler keeps those in registers.
struct Unpacked {
  constexpr Unpacked(bool negative, int32_t exponent, Wide magnitude)
      : negative(negative),
        exponent(exponent),
        high(static_cast<uint64_t>(magnitude >> 64)),
        low(static_cast<uint64_t>(magnitude)) {}
  constexpr Wide Magnitude() const { return (static_cast<Wide>(high) << 64) | low; }
  constexpr bool IsZero() const { return (high | low) == 0; }

  bool negative;
  int32_t exponent;
  uint64_t high;
  uint64_t low;
};

// 1 where a value whose last kept bit is `lastKept` and whose dropped bits are `rest` (the
// half being `half`) rounds up: above the half, or on it with an odd last bit. Without a branch,
// since the rounding of one result says nothing of the next.
EXTENDED_INLINE uint64_t RoundsUp(uint64_t lastKept, uint64_t rest, uint64_t half) {
  return static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & lastKept);
}

// A value of 64-bit significand with its integer bit set and its exponent unbounded, as an
// operation leaves it before it is packed.
struct Rounded {
  bool negative;
  int32_t exponent;
  uint64_t significand;
};

// The exact result rounded to 64 bits, to nearest with ties to even; the exponent grows by one
// where the rounding carries out of the top bit.
EXTENDED_INLINE Rounded RoundTo64(const Unpacked& exact) {
  uint64_t significand = exact.high;
  const uint64_t rest = exact.low;
  significand += RoundsUp(significand & 1, rest, IntegerBit);
  const uint64_t carry = significand == 0 ? 1 : 0;
  return {exact.negative, exact.exponent + static_cast<int32_t>(carry),
          significand | (carry << 63)};
}

// The result of an operation rounded and packed; false, leaving it to the out-of-line
// routines, when it is not normal.
EXTENDED_INLINE bool RoundNormal(const Unpacked& exact, Extended& result) {
  const Rounded rounded = RoundTo64(exact);
  if (static_cast<uint32_t>(rounded.exponent - 1) >= MaxExponent - 1) [[unlikely]] {
    return false;
  }
  result = Extended::FromBits(static_cast<uint16_t>((rounded.negative ? SignBit : 0) |
                                                    static_cast<uint32_t>(rounded.exponent)),
                              rounded.significand);
  return true;
}

// The exact sum of two values whose significands have their integer bit set, `a` not smaller in
// magnitude than `b`, with the exponents ea and eb: the magnitudes are aligned in 128 bits with
// 63 guard bits and normalised to the top bit. What falls below the guard bits (a gap of 64 or
// more) leaves a sticky bit; from a gap of 66 on, `b` is below a quarter of the last place and
// its mere presence decides, so the gap is capped there. A difference that cancels exactly
// gives a zero magnitude.
EXTENDED_INLINE Unpacked AddMagnitudes(bool negative, int32_t ea, uint64_t ma, int32_t eb,
                                       uint64_t mb, bool subtract) {
  const int32_t gap = std::min(ea - eb, 66);
  const Wide x = static_cast<Wide>(ma) << 63;
  const uint64_t lostMask = (uint64_t{1} << (std::max(gap, 63) - 63)) - 1;
  const Wide y = ShiftRight(static_cast<Wide>(mb) << 63, gap) | ((mb & lostMask) != 0 ? 1 : 0);
  const Wide negate = subtract ? ~Wide{0} : 0;
  const Wide sum = x + ((y ^ negate) - negate);
  const uint64_t high = High(sum);
  if (high == 0) [[unlikely]] {
    if (sum == 0) return {false, 0, 0};
    const int shift = 64 + std::countl_zero(static_cast<uint64_t>(sum));
    return {negative, ea + 1 - shift, ShiftLeft(sum, shift)};
  }
  const int shift = std::countl_zero(high);
  return {negative, ea + 1 - shift, ShiftLeft(sum, shift)};
}

// The order of the magnitudes of two finite values of the same kind of encoding: exponent
// field first, then significand.
EXTENDED_INLINE bool SmallerMagnitude(Extended a, Extended b) {
  const Wide ka = (static_cast<Wide>(a.ExponentField()) << 64) | a.Significand();
  const Wide kb = (static_cast<Wide>(b.ExponentField()) << 64) | b.Significand();
  return ka < kb;
}

// The exact sum of two values with positive exponents; the larger magnitude gives the sign.
// Which operand is larger is a coin toss from one sum to the next: chosen by masks, not by a
// branch.
EXTENDED_INLINE Unpacked AddRounded(Rounded x, Rounded y) {
  const Wide kx = (static_cast<Wide>(static_cast<uint32_t>(x.exponent)) << 64) | x.significand;
  const Wide ky = (static_cast<Wide>(static_cast<uint32_t>(y.exponent)) << 64) | y.significand;
  const bool swapped = kx < ky;
  const uint64_t mask = uint64_t{0} - static_cast<uint64_t>(swapped);
  const uint64_t significands = (x.significand ^ y.significand) & mask;
  const int32_t exponents = (x.exponent ^ y.exponent) & static_cast<int32_t>(mask);
  const bool opposite = x.negative != y.negative;
  return AddMagnitudes(x.negative != (swapped & opposite), x.exponent ^ exponents,
                       x.significand ^ significands, y.exponent ^ exponents,
                       y.significand ^ significands, opposite);
}

// a + b, or a - b, of two normal operands. False when the result is not normal (an exact
// cancellation among them).
EXTENDED_INLINE bool AddNormals(Extended a, Extended b, bool subtract, Extended& result) {
  const Unpacked exact = AddRounded(
      {a.Negative(), static_cast<int32_t>(a.ExponentField()), a.Significand()},
      {b.Negative() != subtract, static_cast<int32_t>(b.ExponentField()), b.Significand()});
  return !exact.IsZero() && RoundNormal(exact, result);
}

// The exact product of two significands with their integer bits set, normalised to the top bit.
EXTENDED_INLINE Unpacked MultiplyMagnitudes(bool negative, int32_t ea, uint64_t ma, int32_t eb,
                                            uint64_t mb) {
  const Wide product = Product(ma, mb);
  const auto top = static_cast<int32_t>(High(product) >> 63);
  const Wide normalised = top != 0 ? product : product << 1;
  return {negative, ea + eb - static_cast<int32_t>(Bias) + top, normalised};
}

// The 64-bit quotient and the remainder of high × 2^64 + low by a divisor with its top bit set,
// high below the divisor: one instruction where the processor has it, else long division by
// halves (the compiler's 128-bit division is a library call on every other target).
EXTENDED_INLINE uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t divisor,
                                    uint64_t& remainder) {
#if defined(__x86_64__)
  uint64_t quotient = 0;
  asm("divq %[divisor]"
      : "=a"(quotient), "=d"(remainder)
      : [divisor] "rm"(divisor), "a"(low), "d"(high));
  return quotient;
#else
  return DivideByHalves(high, low, divisor, remainder);
#endif
}

// The quotient of two significands with their integer bits set: 64 bits of it, and below them
// what the remainder says of the rest (above, at or below the half, or nothing).
EXTENDED_INLINE Unpacked DivideMagnitudes(bool negative, int32_t ea, uint64_t ma, int32_t eb,
                                          uint64_t mb) {
  if (mb == IntegerBit) {  // a power of two: the quotient is exact, and no division is needed
    return {negative, ea - eb + static_cast<int32_t>(Bias), static_cast<Wide>(ma) << 64};
  }
  // The dividend ma × 2^64, or ma × 2^63 where ma is not below mb: a quotient of 64 bits.
  const bool halved = ma >= mb;
  const int32_t exponent = ea - eb + static_cast<int32_t>(Bias) - (halved ? 0 : 1);
  uint64_t remainder = 0;
  const uint64_t quotient =
      halved ? DivideWide(ma >> 1, ma << 63, mb, remainder) : DivideWide(ma, 0, mb, remainder);
  const uint64_t other = mb - remainder;
  const uint64_t rest = remainder == 0       ? 0
                        : remainder > other  ? 0xC000000000000000u
                        : remainder == other ? IntegerBit
                                             : 1;
  return {negative, exponent, (static_cast<Wide>(quotient) << 64) | rest};
}

}  // namespace extended_detail

EXTENDED_INLINE Extended::Extended(double value) {
  using namespace extended_detail;
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto exponent = static_cast<uint32_t>(bits >> 52) & 0x7FF;
  if (exponent - 1 < 0x7FE) [[likely]] {
    significand_ = IntegerBit | (bits << 11);
    signExponent_ = static_cast<uint32_t>((bits >> 48) & SignBit) | (exponent + Bias - 1023);
  } else if ((bits << 1) == 0) {
    signExponent_ = static_cast<uint32_t>((bits >> 48) & SignBit);
  } else {
    *this = FromDouble(value);
  }
}

namespace extended_detail {

// The double that rounds a value of the given sign, exponent field and significand to 53 bits;
// where the rounding carries, the carry moves into the exponent of the double. False when the
// double is not normal.
EXTENDED_INLINE bool NormalDouble(bool negative, uint32_t exponent, uint64_t significand,
                                  double& result) {
  if (exponent - (Bias - 1022) > 2045) return false;
  const uint64_t kept = significand >> 11;
  const uint64_t up = RoundsUp(kept & 1, significand & 0x7FF, 0x400);
  const uint64_t bits = (negative ? uint64_t{1} << 63 : 0) |
                        ((static_cast<uint64_t>(exponent - (Bias - 1022)) << 52) + kept + up);
  if ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u) return false;
  result = std::bit_cast<double>(bits);
  return true;
}

// The product sums' common case, in hardware doubles. With Dekker's exact products and an
// exact sum, t is the double nearest the exact a b + c d, with lo what is left of it. The x87's
// three roundings (each product to 64 bits, their sum to 64 bits) move the sum by less than
// 2^-61 (|a b| + |c d|); while the sum so moved stays short of the rounding boundaries on either
// side of t, the x87's double is t too. Operands from 2^-480
// to 2^481 in magnitude keep every step exact (no split overflows, no error term underflows);
// anything else, and a sum too close to a rounding boundary, is left to the exact routines.
EXTENDED_INLINE bool InSplitRange(double value) {
  const auto exponent = static_cast<uint32_t>(std::bit_cast<uint64_t>(value) >> 52) & 0x7FF;
  return exponent - (1023 - 480) <= 960;
}

// The error of product = a b rounded, exactly: a and b split in halves of 26 bits.
EXTENDED_INLINE double ProductError(double a, double b, double product) {
  constexpr double Splitter = 134217729.0;  // 2^27 + 1
  const double ga = Splitter * a;
  const double aHigh = ga - (ga - a);
  const double aLow = a - aHigh;
  const double gb = Splitter * b;
  const double bHigh = gb - (gb - b);
  const double bLow = b - bHigh;
  return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

template <bool Subtract>
EXTENDED_INLINE bool NormalProductSum(double a, double b, double c, double d, double& result) {
  if (!(InSplitRange(a) && InSplitRange(b) && InSplitRange(c) && InSplitRange(d))) return false;
  const double dSigned = Subtract ? -d : d;
  const double p1 = a * b;
  const double p2 = c * dSigned;
  const double s = p1 + p2;
  const double p2Part = s - p1;
  const double sumError = (p1 - (s - p2Part)) + (p2 - p2Part);
  const double w = sumError + (ProductError(a, b, p1) + ProductError(c, dSigned, p2));
  if (!(std::fabs(w) <= std::fabs(s))) return false;
  const double t = s + w;
  const double lo = w - (t - s);
  // The rounding boundaries next to t lie half its last place away, or a quarter below a power
  // of two.
  const auto bits = std::bit_cast<uint64_t>(t);
  const uint64_t exponent = bits & 0x7FF0000000000000u;
  if (exponent < (uint64_t{55} << 52)) return false;
  const bool finerBelow = (bits & 0x000FFFFFFFFFFFFFu) == 0 && std::signbit(lo) != std::signbit(t);
  const double boundary =
      std::bit_cast<double>(exponent - (uint64_t{finerBelow ? 54u : 53u} << 52));
  if (!(std::fabs(lo) + 0x1p-61 * (std::fabs(p1) + std::fabs(p2)) < boundary)) return false;
  result = t;
  return true;
}

}  // namespace extended_detail

EXTENDED_INLINE Extended::operator double() const {
  double result;
  if (extended_detail::NormalDouble(Negative(), ExponentField(), significand_, result)) [[likely]] {
    return result;
  }
  return extended_detail::ToDouble(*this);
}

namespace extended_detail {

EXTENDED_INLINE Extended SignedZero(bool negative) {
  return Extended::FromBits(negative ? SignBit : 0, 0);
}

// a + b, or a - b, where both are normal or zero (zeros are common here: the light's
// components, a sum's first term); false for the out-of-line routines to answer.
EXTENDED_INLINE bool AddInline(Extended a, Extended b, bool subtract, Extended& result) {
  if (a.IsNormal()) {
    if (b.IsNormal()) return AddNormals(a, b, subtract, result);
    result = a;
    return b.IsZero();
  }
  if (!a.IsZero()) return false;
  if (b.IsNormal()) {
    result = subtract ? -b : b;
    return true;
  }
  result = SignedZero(a.Negative() && (b.Negative() != subtract));
  return b.IsZero();
}

EXTENDED_INLINE bool NormalOrZero(Extended value) {
  return value.IsNormal() || value.IsZero();
}

}  // namespace extended_detail

EXTENDED_INLINE Extended operator+(Extended a, Extended b) {
  Extended result;
  if (extended_detail::AddInline(a, b, false, result)) return result;
  return extended_detail::Add(a, b);
}

EXTENDED_INLINE Extended operator-(Extended a, Extended b) {
  Extended result;
  if (extended_detail::AddInline(a, b, true, result)) return result;
  return extended_detail::Subtract(a, b);
}

EXTENDED_INLINE Extended operator*(Extended a, Extended b) {
  using namespace extended_detail;
  Extended result;
  if (a.IsNormal() && b.IsNormal()) {
    if (RoundNormal(MultiplyMagnitudes(a.Negative() != b.Negative(),
                                       static_cast<int32_t>(a.ExponentField()), a.Significand(),
                                       static_cast<int32_t>(b.ExponentField()), b.Significand()),
                    result)) {
      return result;
    }
  } else if (NormalOrZero(a) && NormalOrZero(b)) {
    return SignedZero(a.Negative() != b.Negative());
  }
  return Multiply(a, b);
}

EXTENDED_INLINE Extended operator/(Extended a, Extended b) {
  using namespace extended_detail;
  Extended result;
  if (b.IsNormal()) {
    if (a.IsNormal() &&
        RoundNormal(DivideMagnitudes(a.Negative() != b.Negative(),
                                     static_cast<int32_t>(a.ExponentField()), a.Significand(),
                                     static_cast<int32_t>(b.ExponentField()), b.Significand()),
                    result)) {
      return result;
    }
    if (a.IsZero()) return SignedZero(a.Negative() != b.Negative());
  }
  return Divide(a, b);
}

// Mixed operands: the other one converted exactly first, as the x87 loads it.
template <typename T>
concept ExtendedOperand = std::same_as<T, double> || std::integral<T>;

template <ExtendedOperand T>
EXTENDED_INLINE Extended operator+(Extended a, T b) {
  return a + Extended(b);
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator+(T a, Extended b) {
  return Extended(a) + b;
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator-(Extended a, T b) {
  return a - Extended(b);
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator-(T a, Extended b) {
  return Extended(a) - b;
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator*(Extended a, T b) {
  return a * Extended(b);
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator*(T a, Extended b) {
  return Extended(a) * b;
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator/(Extended a, T b) {
  return a / Extended(b);
}
template <ExtendedOperand T>
EXTENDED_INLINE Extended operator/(T a, Extended b) {
  return Extended(a) / b;
}

// Comparisons as the compiler makes them on the x87: ordering tests fault on any NaN, equality
// tests only on an SNaN; a NaN is unordered, so only != holds.
EXTENDED_INLINE bool operator==(Extended a, Extended b) {
  return extended_detail::Compare(a, b, false) == 0;
}
EXTENDED_INLINE bool operator<(Extended a, Extended b) {
  return extended_detail::Compare(a, b, true) == -1;
}
EXTENDED_INLINE bool operator>(Extended a, Extended b) {
  return extended_detail::Compare(a, b, true) == 1;
}
EXTENDED_INLINE bool operator<=(Extended a, Extended b) {
  const int order = extended_detail::Compare(a, b, true);
  return order == -1 || order == 0;
}
EXTENDED_INLINE bool operator>=(Extended a, Extended b) {
  const int order = extended_detail::Compare(a, b, true);
  return order == 1 || order == 0;
}

// The sums of two products that turn a point, each product and the sum rounded to the extended
// format and the sum then to a double: the same as writing them out, faster.
EXTENDED_INLINE double ExtendedProductSum(double a, double b, double c, double d) {
  double result;
  if (extended_detail::NormalProductSum<false>(a, b, c, d, result)) [[likely]]
    return result;
  return extended_detail::ProductSum(a, b, c, d, false);
}

EXTENDED_INLINE double ExtendedProductDifference(double a, double b, double c, double d) {
  double result;
  if (extended_detail::NormalProductSum<true>(a, b, c, d, result)) [[likely]]
    return result;
  return extended_detail::ProductSum(a, b, c, d, true);
}

// significand x 2^-shift, the significand with its top bit set: the way to write a constant
// that a double cannot hold.
constexpr Extended ExtendedConstant(uint64_t significand, int shift) {
  return Extended::FromBits(static_cast<uint16_t>(extended_detail::Bias + 63 - shift), significand);
}

// The square root, correctly rounded; a negative operand (other than -0) is invalid.
Extended Sqrt(Extended value);

// The conversions to integers: Round to nearest, ties to even (fistp), Trunc toward zero
// (fisttp), to 32 or 16 bits. A NaN, an infinity or a result outside the range is invalid, and
// masked it gives the integer indefinite, the lowest value of the range.
template <int Bits, bool Nearest>
EXTENDED_INLINE int32_t ToInteger(Extended value) {
  using namespace extended_detail;
  const uint32_t exponent = value.ExponentField();
  if (exponent < Bias - 1) return 0;  // below one half: zeros and denormals too
  if (exponent <= Bias + Bits - 2) {  // below 2^(Bits - 1): the whole part and the fraction
    // The significand as whole × 2^shift + fraction, shift from 64 - (Bits - 1) to 64.
    const auto shift = static_cast<int>(Bias + 63 - exponent);
    const uint64_t significand = value.Significand();
    uint64_t whole = (significand >> 1) >> (shift - 1);
    if constexpr (Nearest) {
      const uint64_t fraction = significand << (64 - shift);
      whole += RoundsUp(whole & 1, fraction, IntegerBit);
    }
    const bool negative = value.Negative();
    if (whole < (uint64_t{1} << (Bits - 1)) + (negative ? 1 : 0)) {
      const auto magnitude = static_cast<uint32_t>(whole);
      return static_cast<int32_t>(negative ? uint32_t{0} - magnitude : magnitude);
    }
  }
  return extended_detail::ToInteger(value, Bits, Nearest);
}

EXTENDED_INLINE int32_t Round(Extended value) {
  return ToInteger<32, true>(value);
}
EXTENDED_INLINE int32_t Trunc(Extended value) {
  return ToInteger<32, false>(value);
}
EXTENDED_INLINE int16_t Round16(Extended value) {
  return static_cast<int16_t>(ToInteger<16, true>(value));
}
EXTENDED_INLINE int16_t Trunc16(Extended value) {
  return static_cast<int16_t>(ToInteger<16, false>(value));
}

// The conversions of a double, with the same faults as the SSE unit's: a NaN or a result
// outside the 32-bit range is invalid, and masked it gives the integer indefinite. Adding and
// taking away 1.5 x 2^52 rounds a double below 2^51 to a whole number, ties to even.
EXTENDED_INLINE int32_t Round(double value) {
  if (value >= -2147483648.5 && value < 2147483647.5) [[likely]] {
    constexpr double Shift = 0x1.8p52;
    return static_cast<int32_t>((value + Shift) - Shift);
  }
  return extended_detail::InvalidDoubleToInteger();
}

EXTENDED_INLINE int32_t Trunc(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) [[likely]] {
    return static_cast<int32_t>(value);
  }
  return extended_detail::InvalidDoubleToInteger();
}
