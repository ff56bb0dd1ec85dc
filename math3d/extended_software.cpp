// The out-of-line part of the software extended type: zeros, denormals, infinities and NaNs as
// operands, results beyond the normal range, the square root, the comparisons and the faults.
#include "math3d/extended_software.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

using namespace extended_detail;

namespace {

ExtendedFaultHook faultHook = nullptr;

constexpr uint64_t QuietBit = uint64_t{1} << 62;
constexpr uint64_t DoubleFraction = (uint64_t{1} << 52) - 1;
constexpr uint64_t DoubleQuietBit = uint64_t{1} << 51;
constexpr uint64_t DoubleExponent = uint64_t{0x7FF} << 52;

// The x87's default NaN, the answer of a masked invalid operation.
constexpr Extended DefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000u);

// Where the routine that calls this was called from: an address inside that call, in the
// program. The browser's machine has no return addresses to give.
#if defined(__EMSCRIPTEN__)
#define CALL_SITE() static_cast<const void*>(nullptr)
#else
#define CALL_SITE() \
  static_cast<const void*>(static_cast<const char*>(__builtin_return_address(0)) - 1)
#endif

void Fault(ExtendedFault fault, const void* site) {
  if (faultHook != nullptr) faultHook(fault, site);
}

uint16_t SignOf(bool negative) {
  return negative ? SignBit : 0;
}

bool IsNaN(Extended value) {
  return value.ExponentField() == MaxExponent && (value.Significand() << 1) != 0;
}

bool IsInfinity(Extended value) {
  return value.ExponentField() == MaxExponent && (value.Significand() << 1) == 0;
}

bool IsSignaling(Extended value) {
  return IsNaN(value) && (value.Significand() & QuietBit) == 0;
}

bool IsZero(Extended value) {
  return value.ExponentField() == 0 && value.Significand() == 0;
}

Extended Quiet(Extended nan) {
  return Extended::FromBits(nan.SignExponent(), nan.Significand() | QuietBit);
}

Extended Infinity(bool negative) {
  return Extended::FromBits(SignOf(negative) | MaxExponent, IntegerBit);
}

Extended Zero(bool negative) {
  return Extended::FromBits(SignOf(negative), 0);
}

Extended WithSign(Extended value, bool negative) {
  return Extended::FromBits(
      static_cast<uint16_t>((value.SignExponent() & MaxExponent) | SignOf(negative)),
      value.Significand());
}

// The NaN an operation with a NaN operand gives: an SNaN is a fault and is quieted; of two NaNs
// the quiet one, else the one with the larger significand, and of two alike the positive one.
Extended PropagateNaN(Extended a, Extended b, const void* site) {
  if (IsSignaling(a) || IsSignaling(b)) Fault(ExtendedFault::InvalidOperation, site);
  if (!IsNaN(b)) return Quiet(a);
  if (!IsNaN(a)) return Quiet(b);
  if (IsSignaling(a) != IsSignaling(b)) return IsSignaling(a) ? b : a;
  if (a.Significand() != b.Significand()) {
    return Quiet(a.Significand() > b.Significand() ? a : b);
  }
  return Quiet(a.Negative() ? b : a);
}

Extended InvalidResult(const void* site) {
  Fault(ExtendedFault::InvalidOperation, site);
  return DefaultNaN;
}

// A finite nonzero value with its significand normalised: a denormal gets an exponent below 1.
struct Part {
  bool negative;
  int32_t exponent;
  uint64_t significand;
};

Part Unpack(Extended value) {
  const auto exponent = static_cast<int32_t>(value.ExponentField());
  if (exponent != 0) return {value.Negative(), exponent, value.Significand()};
  const int shift = std::countl_zero(value.Significand());
  return {value.Negative(), 1 - shift, value.Significand() << shift};
}

// The exact result rounded once to the extended format: an overflow is a fault (masked, an
// infinity); below the normal range the magnitude is shifted to the denormals' last place first.
Extended Pack(const Unpacked& exact, const void* site) {
  Extended result;
  if (exact.exponent >= 1) {
    if (RoundNormal(exact, result)) return result;
    Fault(ExtendedFault::Overflow, site);
    return Infinity(exact.negative);
  }
  const int32_t shift = 1 - exact.exponent;
  Wide magnitude = exact.Magnitude();
  if (shift >= 128) {
    magnitude = 1;  // only a sticky bit is left
  } else {
    const bool sticky = (magnitude & ((Wide{1} << shift) - 1)) != 0;
    magnitude = (magnitude >> shift) | (sticky ? 1 : 0);
  }
  auto significand = static_cast<uint64_t>(magnitude >> 64);
  const auto rest = static_cast<uint64_t>(magnitude);
  significand += RoundsUp(significand & 1, rest, IntegerBit);
  // Rounding up to the integer bit gives the smallest normal.
  const uint16_t exponent = (significand & IntegerBit) != 0 ? 1 : 0;
  return Extended::FromBits(SignOf(exact.negative) | exponent, significand);
}

Extended AddSigned(Extended a, Extended b, bool subtract, const void* site) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b, site);
  const bool bNegative = b.Negative() != subtract;
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsInfinity(a) && IsInfinity(b) && a.Negative() != bNegative) return InvalidResult(site);
    return IsInfinity(a) ? a : WithSign(b, bNegative);
  }
  if (IsZero(a) && IsZero(b)) return Zero(a.Negative() && bNegative);
  if (IsZero(b)) return a;
  if (IsZero(a)) return WithSign(b, bNegative);
  Part large = Unpack(a);
  Part small = Unpack(b);
  small.negative = bNegative;
  if (large.exponent < small.exponent ||
      (large.exponent == small.exponent && large.significand < small.significand)) {
    std::swap(large, small);
  }
  const Unpacked exact =
      AddMagnitudes(large.negative, large.exponent, large.significand, small.exponent,
                    small.significand, large.negative != small.negative);
  if (exact.IsZero()) return Zero(false);
  return Pack(exact, site);
}

// Integer square root of a 128-bit number: the double's estimate, one Newton step, then the
// last correction by exact squares.
uint64_t SquareRoot(Wide radicand) {
  const double estimate = std::sqrt(static_cast<double>(radicand));
  Wide root = estimate >= 0x1p64 ? ~uint64_t{0} : static_cast<uint64_t>(estimate);
  root = (root + radicand / root) >> 1;
  if (root > ~uint64_t{0}) root = ~uint64_t{0};
  while (root * root > radicand) --root;
  while (root < ~uint64_t{0} && (root + 1) * (root + 1) <= radicand) ++root;
  return static_cast<uint64_t>(root);
}

// The bits of a double that rounds the finite nonzero `part` once: to 53 bits in the normal
// range, to the denormals' last place below it. An overflow is a fault (masked, an infinity).
double RoundToDouble(const Part& part, const void* site) {
  const uint64_t sign = part.negative ? uint64_t{1} << 63 : 0;
  const int32_t power = part.exponent - static_cast<int32_t>(Bias);
  if (power <= 1023) {
    // Kept bits below the last place of the double, counted from the significand's bottom.
    const int32_t dropped = power >= -1022 ? 11 : 11 + (-1022 - power);
    if (dropped < 128) {
      const Wide aligned = (static_cast<Wide>(part.significand) << 64) >> dropped;
      auto kept = static_cast<uint64_t>(aligned >> 64);
      const auto rest = static_cast<uint64_t>(aligned);
      kept += RoundsUp(kept & 1, rest, IntegerBit);
      // A normal double's integer bit lies in its exponent field; a carry moves into it.
      const uint64_t field = power >= -1022 ? static_cast<uint64_t>(power + 1022) << 52 : 0;
      const uint64_t bits = field + kept;
      if ((bits & DoubleExponent) != DoubleExponent) return std::bit_cast<double>(sign | bits);
    } else {
      return std::bit_cast<double>(sign);
    }
  }
  Fault(ExtendedFault::Overflow, site);
  return std::bit_cast<double>(sign | DoubleExponent);
}

int32_t ToIntegerAt(Extended value, int bits, bool nearest, const void* site) {
  const auto indefinite = static_cast<int32_t>(uint32_t{0} - (uint32_t{1} << (bits - 1)));
  if (value.ExponentField() == MaxExponent) {
    Fault(ExtendedFault::InvalidOperation, site);
    return indefinite;
  }
  if (IsZero(value)) return 0;
  const Part part = Unpack(value);
  const int32_t power = part.exponent - static_cast<int32_t>(Bias);
  if (power < -1) return 0;
  if (power < 64) {
    const Wide aligned = (static_cast<Wide>(part.significand) << 64) >> (63 - power);
    auto whole = static_cast<uint64_t>(aligned >> 64);
    const auto fraction = static_cast<uint64_t>(aligned);
    const uint64_t up = nearest ? RoundsUp(whole & 1, fraction, IntegerBit) : 0;
    const bool carry = up != 0 && whole == ~uint64_t{0};
    whole += up;
    const uint64_t limit = (uint64_t{1} << (bits - 1)) - (part.negative ? 0 : 1);
    if (!carry && whole <= limit) {
      const auto magnitude = static_cast<uint32_t>(whole);
      return static_cast<int32_t>(part.negative ? uint32_t{0} - magnitude : magnitude);
    }
  }
  Fault(ExtendedFault::InvalidOperation, site);
  return indefinite;
}

Extended MultiplyAt(Extended a, Extended b, const void* site) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b, site);
  const bool negative = a.Negative() != b.Negative();
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsZero(a) || IsZero(b)) return InvalidResult(site);
    return Infinity(negative);
  }
  if (IsZero(a) || IsZero(b)) return Zero(negative);
  const Part pa = Unpack(a);
  const Part pb = Unpack(b);
  return Pack(
      MultiplyMagnitudes(negative, pa.exponent, pa.significand, pb.exponent, pb.significand), site);
}

Extended FromDoubleAt(double value, const void* site) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto exponent = static_cast<uint32_t>(bits >> 52) & 0x7FF;
  const uint64_t fraction = bits & DoubleFraction;
  if (exponent == 0x7FF) {
    if (fraction == 0) return Infinity(negative);
    const Extended nan =
        Extended::FromBits(SignOf(negative) | MaxExponent, IntegerBit | (fraction << 11));
    return PropagateNaN(nan, nan, site);
  }
  if (exponent != 0) return Extended(value);
  if (fraction == 0) return Zero(negative);
  // A double's denormal is a normal extended value.
  const int shift = std::countl_zero(fraction);
  return Extended::FromBits(static_cast<uint16_t>(SignOf(negative) | (Bias + 63 - 1074 - shift)),
                            fraction << shift);
}

double ToDoubleAt(Extended value, const void* site) {
  const uint64_t sign = value.Negative() ? uint64_t{1} << 63 : 0;
  if (IsNaN(value)) {
    if (IsSignaling(value)) Fault(ExtendedFault::InvalidOperation, site);
    return std::bit_cast<double>(sign | DoubleExponent | DoubleQuietBit |
                                 ((value.Significand() >> 11) & DoubleFraction));
  }
  if (IsInfinity(value)) return std::bit_cast<double>(sign | DoubleExponent);
  if (IsZero(value)) return std::bit_cast<double>(sign);
  return RoundToDouble(Unpack(value), site);
}
}  // namespace

void SetExtendedFaultHook(ExtendedFaultHook hook) {
  faultHook = hook;
}

namespace extended_detail {

Extended Add(Extended a, Extended b) {
  return AddSigned(a, b, false, CALL_SITE());
}

Extended Subtract(Extended a, Extended b) {
  return AddSigned(a, b, true, CALL_SITE());
}

Extended Multiply(Extended a, Extended b) {
  return MultiplyAt(a, b, CALL_SITE());
}

Extended Divide(Extended a, Extended b) {
  const void* site = CALL_SITE();
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b, site);
  const bool negative = a.Negative() != b.Negative();
  if (IsInfinity(a)) return IsInfinity(b) ? InvalidResult(site) : Infinity(negative);
  if (IsInfinity(b)) return Zero(negative);
  if (IsZero(b)) {
    if (IsZero(a)) return InvalidResult(site);
    Fault(ExtendedFault::DivisionByZero, site);
    return Infinity(negative);
  }
  if (IsZero(a)) return Zero(negative);
  const Part pa = Unpack(a);
  const Part pb = Unpack(b);
  return Pack(DivideMagnitudes(negative, pa.exponent, pa.significand, pb.exponent, pb.significand),
              site);
}

Extended FromDouble(double value) {
  return FromDoubleAt(value, CALL_SITE());
}

double ToDouble(Extended value) {
  return ToDoubleAt(value, CALL_SITE());
}

// The operations written out, each with the place of the call.
double ProductSum(double a, double b, double c, double d, bool subtract) {
  const void* site = CALL_SITE();
  const Extended first = MultiplyAt(FromDoubleAt(a, site), FromDoubleAt(b, site), site);
  const Extended second = MultiplyAt(FromDoubleAt(c, site), FromDoubleAt(d, site), site);
  return ToDoubleAt(AddSigned(first, second, subtract, site), site);
}

int32_t ToInteger(Extended value, int bits, bool nearest) {
  return ToIntegerAt(value, bits, nearest, CALL_SITE());
}

int32_t InvalidDoubleToInteger() {
  Fault(ExtendedFault::InvalidOperation, CALL_SITE());
  return INT32_MIN;
}

int Compare(Extended a, Extended b, bool signaling) {
  if (IsNaN(a) || IsNaN(b)) {
    if (signaling || IsSignaling(a) || IsSignaling(b)) {
      Fault(ExtendedFault::InvalidOperation, CALL_SITE());
    }
    return 2;
  }
  if (IsZero(a) && IsZero(b)) return 0;
  if (a.Negative() != b.Negative()) return a.Negative() ? -1 : 1;
  if (a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand()) return 0;
  const int order = SmallerMagnitude(a, b) ? -1 : 1;
  return a.Negative() ? -order : order;
}

}  // namespace extended_detail

Extended Sqrt(Extended value) {
  const void* site = CALL_SITE();
  if (IsNaN(value)) return PropagateNaN(value, value, site);
  if (IsZero(value)) return value;
  if (value.Negative()) return InvalidResult(site);
  if (IsInfinity(value)) return value;
  // value = significand x 2^power; the radicand takes 63 or 64 more bits so that the power left
  // over is even and the root has 64 bits.
  const Part part = Unpack(value);
  const int32_t power = part.exponent - static_cast<int32_t>(Bias) - 63;
  const int extra = (power & 1) != 0 ? 63 : 64;
  const Wide radicand = static_cast<Wide>(part.significand) << extra;
  const uint64_t root = SquareRoot(radicand);
  const Wide remainder = radicand - static_cast<Wide>(root) * root;
  // No square root lies exactly halfway: above root + 1/2 exactly when the remainder exceeds root.
  const uint64_t rest = remainder == 0 ? 0 : remainder > root ? 0xC000000000000000u : 1;
  const int32_t exponent = (power - extra) / 2 + static_cast<int32_t>(Bias) + 63;
  return Pack({false, exponent, (static_cast<Wide>(root) << 64) | rest}, site);
}

Extended::operator long double() const {
#if LDBL_MANT_DIG == 64
  long double result = 0;
  std::memcpy(&result, &significand_, sizeof significand_);
  const uint16_t signExponent = SignExponent();
  std::memcpy(reinterpret_cast<char*>(&result) + sizeof significand_, &signExponent,
              sizeof signExponent);
  return result;
#else
  const long double sign = Negative() ? -1.0L : 1.0L;
  if (IsNaN(*this)) return std::copysign(__builtin_nanl(""), sign);
  if (IsInfinity(*this)) return sign * HUGE_VALL;
  const int32_t exponent = ExponentField() == 0 ? 1 : static_cast<int32_t>(ExponentField());
  return sign * std::ldexp(static_cast<long double>(significand_),
                           exponent - static_cast<int32_t>(Bias) - 63);
#endif
}
