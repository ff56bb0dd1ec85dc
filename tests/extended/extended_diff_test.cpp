// The software extended type against the x87 itself, operation by operation: random operands of
// every class (normal, tiny, huge, zero, infinite, quiet and signalling NaNs, extended
// denormals, doubles and their denormals), significands that make ties at the 64-bit and the
// 53-bit rounding, the exponent limits and values about the 16- and 32-bit limits of Round and
// Trunc. Every result must be bit-identical and every fault raised or not raised alike.
//
// EXTENDED_DIFF_OPERATIONS sets the operations per kind (a long run: `make test-extended-long`);
// each kind runs in a thread of its own.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "math3d/extended_software.h"
#include "tests/extended/x87_reference.h"

namespace {

// Draws operands from seeded generators, runs each operation once on the processor through the
// reference functions and once through the software type, and compares results and fault masks for
// equality. The test starts one thread per entry of the Kinds table, each with its own Operands
// and its own Tally, and reads the tallies only after joining. Software faults arrive through a
// hook that sets bits in this per-thread mask, so the hook must be installed before the threads
// start. Software() clears the mask before an operation and reads it straight after.
thread_local unsigned softwareFaults = 0;

// Translates the hook's enumeration into the bits the reference functions report, so the two masks
// can be compared with a plain ==. Bits are OR-ed in, so an operation that raises two different
// faults keeps both, and raising the same one twice makes no difference.
void RecordFault(ExtendedFault fault, const void*) {
  switch (fault) {
    case ExtendedFault::InvalidOperation:
      softwareFaults |= InvalidBit;
      break;
    case ExtendedFault::DivisionByZero:
      softwareFaults |= DivisionByZeroBit;
      break;
    case ExtendedFault::Overflow:
      softwareFaults |= OverflowBit;
      break;
  }
}

Bits80 BitsOf(Extended value) {
  return {value.SignExponent(), value.Significand()};
}

// Takes the exponent word and the significand directly, with no double in between, which could not
// hold all 64 significand bits.
Extended SoftwareOf(Bits80 bits) {
  return Extended::FromBits(bits.signExponent, bits.significand);
}

// Sign and exponent word, then significand: 1.0 prints as 3FFF:8000000000000000. That is 21
// characters and a terminator, well within the buffer.
std::string Hex(Bits80 bits) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64, bits.signExponent, bits.significand);
  return text;
}

// The raw bits come first because the %a form alone does not show the payload of a NaN.
std::string Hex(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%016" PRIX64 " (%a)", std::bit_cast<uint64_t>(value), value);
  return text;
}

// The exponent field of 1.0; a field e of a normal number stands for 2^(e - Bias).
constexpr uint16_t Bias = 16383;
constexpr uint16_t MaxExponent = 0x7FFF;
// The extended format stores the leading one of the significand explicitly, so normal numbers,
// infinities and the NaNs made here must all have this bit set.
constexpr uint64_t IntegerBit = uint64_t{1} << 63;
// Set in a quiet NaN, clear in a signalling one.
constexpr uint64_t QuietBit = uint64_t{1} << 62;

// Operands of every class, from a fixed seed.
class Operands {
 public:
  explicit Operands(uint64_t seed) : random_(seed) {}

  uint64_t Bits() { return random_(); }
  // A value from 0 to n - 1; n must not be zero. The slight bias of the remainder does not matter
  // for choosing test cases.
  uint64_t Below(uint64_t n) { return random_() % n; }
  bool Coin() { return (random_() & 1) != 0; }

  // A significand with its integer bit: random, from a double, sparse, a 53-bit tie or near
  // one, a run of ones.
  uint64_t Significand() {
    switch (Below(7)) {
      case 0:
      case 1:
        return IntegerBit | Bits();
      case 2:
        // The shift clears the low 11 bits, leaving 53 significant bits, which is just what a
        // double holds.
        return IntegerBit | (Bits() << 11);
      case 3:
        // At most three bits set in all; the two random ones may coincide.
        return IntegerBit | (uint64_t{1} << Below(63)) | (uint64_t{1} << Below(63));
      case 4:
        // Rounding to 53 bits drops the low 11 bits, whose halfway value is 0x400. The low bits
        // become 0x3FF, 0x400 or 0x401: just under the tie, the tie itself, or just over it.
        return IntegerBit | (Bits() & ~uint64_t{0x7FF}) | (0x3FF + Below(3));
      case 5:
        // The shift is 0 to 63, so the integer bit survives: 0 gives all ones, where any rounding
        // up carries into the exponent, and 63 gives the integer bit alone.
        return ~uint64_t{0} << Below(64);
      default:
        // An exact power of two, or one time in four the next significand above it.
        return IntegerBit | (Below(4) == 0 ? 1 : 0);
    }
  }

  // A biased exponent without the sign. Every branch stays within 1 to 0x7FFE, because 0 belongs
  // to zeros and denormals and 0x7FFF to infinities and NaNs, which are made elsewhere.
  uint16_t Exponent() {
    switch (Below(6)) {
      case 0:
      case 1:
        return static_cast<uint16_t>(Bias - 70 + Below(141));
      case 2:
        return static_cast<uint16_t>(1 + Below(MaxExponent - 1));
      case 3:
        return static_cast<uint16_t>(1 + Below(70));  // tiny
      case 4:
        return static_cast<uint16_t>(MaxExponent - 70 + Below(70));  // huge
      default:  // about the limits of a double: overflow, the smallest normal, the denormals
        // The first range is 2^1020 to 2^1027, on both sides of the largest double exponent, 1023.
        // The second is 2^-1092 to 2^-1017, from below the smallest double denormal, 2^-1074, to
        // above the smallest normal, 2^-1022.
        return static_cast<uint16_t>(Below(2) == 0 ? Bias + 1020 + Below(8)
                                                   : Bias - 1022 - 70 + Below(76));
    }
  }

  uint16_t Sign() { return Coin() ? 0x8000 : 0; }

  Bits80 Normal() { return {static_cast<uint16_t>(Sign() | Exponent()), Significand()}; }

  Bits80 Nan() {
    const uint64_t payload = Bits() & (QuietBit - 1);
    if (Coin())
      return {static_cast<uint16_t>(Sign() | MaxExponent), IntegerBit | QuietBit | payload};
    // With the quiet bit clear, a zero payload would encode infinity, so it is replaced by 1 to
    // keep the value a signalling NaN.
    return {static_cast<uint16_t>(Sign() | MaxExponent), IntegerBit | (payload == 0 ? 1 : payload)};
  }

  // Of twenty equal chances, zero and infinity get one each, NaNs, extended denormals and
  // converted doubles two each, and normal numbers the remaining twelve.
  Bits80 Any() {
    switch (Below(20)) {
      case 0:
        return {Sign(), 0};
      case 1:
        return {static_cast<uint16_t>(Sign() | MaxExponent), IntegerBit};
      case 2:
      case 3:
        return Nan();
      case 4:
      case 5: {  // an extended denormal
        // A denormal has exponent field 0 and no integer bit. The shift of 0 to 62 spreads the
        // leading one over the remaining positions, and a significand that comes out zero becomes
        // 1, since it would otherwise encode zero.
        const uint64_t significand = (Significand() & ~IntegerBit) >> Below(63);
        return {Sign(), significand == 0 ? 1 : significand};
      }
      case 6:
      case 7:
        // This uses the software conversion and may record a fault while operands are still being
        // drawn. It does not count against the operation, because Software() clears the mask
        // afterwards.
        return BitsOf(Extended(Double()));
      default:
        return Normal();
    }
  }

  // A second operand near the first: an exponent within the gaps where alignment matters, and a
  // significand like it, so that sums cancel and round on ties.
  Bits80 Near(Bits80 first) {
    const int exponent = first.signExponent & MaxExponent;
    // Zeros, denormals, infinities and NaNs have no useful neighbouring exponent, so they get an
    // unrelated partner, as does one in three of the others.
    if (exponent == 0 || exponent == MaxExponent || Below(3) == 0) return Any();
    // Moves the exponent by -67 to +67, a little more than the 64 bits of a significand, so the
    // smaller operand ranges from fully overlapping to lying wholly below the larger one's last
    // bit.
    const int moved = exponent + static_cast<int>(Below(135)) - 67;
    if (moved < 1 || moved >= MaxExponent) return Any();
    uint64_t significand = first.significand;
    switch (Below(3)) {
      case 0:
        // The operands then differ in one bit, so a difference cancels down to that bit. If the
        // integer bit is the one flipped, the return statement sets it again and the significands
        // are equal.
        significand ^= uint64_t{1} << Below(64);
        break;
      case 1:
        significand = Significand();
        break;
      default:
        break;
    }
    // The sign is drawn afresh, so both addition and subtraction meet cancelling pairs.
    return {static_cast<uint16_t>(Sign() | moved), significand | IntegerBit};
  }

  // Of eight chances, one has a zero exponent field, one a full exponent field, three a moderate
  // exponent, and three are raw random bits that can be any double.
  double Double() {
    switch (Below(8)) {
      case 0:
        // The mask keeps the sign and the 52 fraction bits and clears the exponent field.
        return std::bit_cast<double>((Bits() & 0x800FFFFFFFFFFFFFu));  // denormal or zero
      case 1:
        // Setting the whole exponent field gives infinity only when all fraction bits are zero, so
        // this is nearly always a NaN, quiet or signalling by its top fraction bit.
        return std::bit_cast<double>(Bits() | 0x7FF0000000000000u);  // NaN or infinity
      case 2:
      case 3:
      case 4: {  // of a moderate size, as the program's numbers are
        // Biased exponents 963 to 1083, that is 2^-60 to 2^60.
        const uint64_t exponent = 1023 - 60 + Below(121);
        return std::bit_cast<double>((Bits() & 0x800FFFFFFFFFFFFFu) | (exponent << 52));
      }
      default:
        return std::bit_cast<double>(Bits());
    }
  }

  // A value about a limit of a conversion to an integer of `bits` bits, or any operand.
  Bits80 AboutIntegerLimit(int bits) {
    if (Below(3) == 0) return Any();
    const long double limit = static_cast<long double>(int64_t{1} << (bits - 1));
    // Quarter steps from -1.5 to +1.5 around plus or minus 2^(bits - 1). For 16 bits, 32767.5 is
    // out of range when rounded to nearest even, as it becomes 32768, but truncates to a valid
    // 32767; -32768.5 is valid either way.
    const long double offset = static_cast<long double>(static_cast<int>(Below(13)) - 6) / 4;
    long double value = (Coin() ? -limit : limit) + offset;
    // One in four is instead a multiple of a quarter from -25000 to 24999.75, which fits both
    // widths and includes halves, the ties of rounding.
    if (Below(4) == 0)
      value = static_cast<long double>(static_cast<int64_t>(Bits() % 200000) - 100000) / 4;
    Bits80 result{};
    static_assert(sizeof(long double) >= 10);
    // An x87 long double holds the significand in its first eight bytes and the sign and exponent
    // in the next two; the padding after them is not copied.
    __builtin_memcpy(&result.significand, &value, 8);
    __builtin_memcpy(&result.signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return result;
  }

  double DoubleAboutIntegerLimit() {
    if (Below(3) == 0) return Double();
    // The same quarter steps about the 32-bit limits. They are exact, since 2^31 with two fraction
    // bits needs far fewer than 53 bits.
    const double offset = static_cast<double>(static_cast<int>(Below(13)) - 6) / 4;
    return (Coin() ? -2147483648.0 : 2147483648.0) + offset;
  }

 private:
  std::mt19937_64 random_;
};

// What one kind of operation found: its operations, its mismatches with the first described,
// and how many raised each fault (so that a generator that stopped reaching them shows).
struct Tally {
  uint64_t operations = 0;
  uint64_t mismatches = 0;
  std::string first;
  // Indexed by fault bit: invalid, division by zero, overflow, the order in which the report
  // prints them.
  uint64_t faulted[3] = {};

  void Count(unsigned faults) {
    ++operations;
    for (int bit = 0; bit < 3; ++bit) faulted[bit] += (faults >> bit) & 1;
  }
  // Counts every mismatch but keeps only the first description, so a broken operation does not
  // flood the output.
  void Mismatch(const std::string& what) {
    if (mismatches++ == 0) first = what;
  }
};

std::string FaultText(unsigned faults) {
  return std::to_string(faults);
}

// Runs the software side of one operation with the fault recorder.
template <typename F>
auto Software(unsigned& faults, F operation) {
  softwareFaults = 0;
  auto result = operation();
  faults = softwareFaults;
  return result;
}

void CompareBinary(Binary op, Bits80 a, Bits80 b, Tally& tally) {
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const Bits80 expected = X87Binary(op, a, b, hardwareFaults);
  const Bits80 actual = BitsOf(Software(faults, [&] {
    const Extended x = SoftwareOf(a);
    const Extended y = SoftwareOf(b);
    switch (op) {
      case Binary::Add:
        return x + y;
      case Binary::Subtract:
        return x - y;
      case Binary::Multiply:
        return x * y;
      case Binary::Divide:
        break;
    }
    return x / y;
  }));
  tally.Count(hardwareFaults);
  if (actual != expected || faults != hardwareFaults) {
    tally.Mismatch(Hex(a) + " , " + Hex(b) + ": x87 " + Hex(expected) + " faults " +
                   FaultText(hardwareFaults) + ", software " + Hex(actual) + " faults " +
                   FaultText(faults));
  }
}

void CheckBinary(Binary op, Operands& operands, Tally& tally) {
  const Bits80 a = operands.Any();
  const Bits80 b = operands.Coin() ? operands.Near(a) : operands.Any();
  CompareBinary(op, a, b, tally);
}

void CheckSqrt(Operands& operands, Tally& tally) {
  const Bits80 a = operands.Any();
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const Bits80 expected = X87Sqrt(a, hardwareFaults);
  const Bits80 actual = BitsOf(Software(faults, [&] { return Sqrt(SoftwareOf(a)); }));
  tally.Count(hardwareFaults);
  if (actual != expected || faults != hardwareFaults) {
    tally.Mismatch(Hex(a) + ": x87 " + Hex(expected) + ", software " + Hex(actual));
  }
}

void CheckFromDouble(Operands& operands, Tally& tally) {
  const double value = operands.Double();
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const Bits80 expected = X87FromDouble(value, hardwareFaults);
  const Bits80 actual = BitsOf(Software(faults, [&] { return Extended(value); }));
  tally.Count(hardwareFaults);
  if (actual != expected || faults != hardwareFaults) {
    tally.Mismatch(Hex(value) + ": x87 " + Hex(expected) + ", software " + Hex(actual));
  }
}

// Integers of every width up to 64 bits, by the 64-bit and by the 32-bit constructor.
void CheckFromInteger(Operands& operands, Tally& tally) {
  // The shift of 0 to 63 varies the width of the value, so small integers turn up as well as ones
  // that need all 64 bits.
  auto value = static_cast<int64_t>(operands.Bits() >> operands.Below(64));
  if (operands.Coin()) value = -value;
  const bool narrow = operands.Coin();
  // Keeps the low 32 bits before the reference runs, so both sides convert the same number.
  if (narrow) value = static_cast<int32_t>(value);
  const Bits80 expected = X87FromInteger(value);
  const Bits80 actual =
      narrow ? BitsOf(Extended(static_cast<int32_t>(value))) : BitsOf(Extended(value));
  // The reference conversion reports no faults here, which agrees with NoFault for this kind in
  // the table.
  tally.Count(0);
  if (actual != expected) {
    tally.Mismatch(std::to_string(value) + ": x87 " + Hex(expected) + ", software " + Hex(actual));
  }
}

void CheckToDouble(Operands& operands, Tally& tally) {
  const Bits80 a = operands.Any();
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const double expected = X87ToDouble(a, hardwareFaults);
  const double actual = Software(faults, [&] { return static_cast<double>(SoftwareOf(a)); });
  tally.Count(hardwareFaults);
  // Compared as bits because == would call equal NaNs different and zeros of opposite sign the
  // same.
  if (std::bit_cast<uint64_t>(actual) != std::bit_cast<uint64_t>(expected) ||
      faults != hardwareFaults) {
    tally.Mismatch(Hex(a) + ": x87 " + Hex(expected) + " faults " + FaultText(hardwareFaults) +
                   ", software " + Hex(actual) + " faults " + FaultText(faults));
  }
}

void CheckToInteger(ToInt op, Operands& operands, Tally& tally) {
  // Picks the limit the operands gather around: 2^31 for the 32-bit conversions, 2^15 for the
  // 16-bit ones.
  const bool wide = op == ToInt::Round32 || op == ToInt::Trunc32;
  const Bits80 a = operands.AboutIntegerLimit(wide ? 32 : 16);
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const int32_t expected = X87ToInteger(op, a, hardwareFaults);
  const int32_t actual = Software(faults, [&] {
    const Extended x = SoftwareOf(a);
    switch (op) {
      case ToInt::Round32:
        return Round(x);
      case ToInt::Trunc32:
        return Trunc(x);
      case ToInt::Round16:
        // The 16-bit results are widened so all cases share one return type and compare directly
        // with the reference's int32_t.
        return static_cast<int32_t>(Round16(x));
      case ToInt::Trunc16:
        break;
    }
    return static_cast<int32_t>(Trunc16(x));
  });
  tally.Count(hardwareFaults);
  if (actual != expected || faults != hardwareFaults) {
    tally.Mismatch(Hex(a) + ": x87 " + std::to_string(expected) + " faults " +
                   FaultText(hardwareFaults) + ", software " + std::to_string(actual) + " faults " +
                   FaultText(faults));
  }
}

// Here the reference is an SSE conversion instead of the x87, and the software side is the
// overload taking a double. The flag chooses rounding to nearest or truncation on both sides.
void CheckDoubleToInteger(bool nearest, Operands& operands, Tally& tally) {
  const double value = operands.DoubleAboutIntegerLimit();
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const int32_t expected = SseToInteger(nearest, value, hardwareFaults);
  const int32_t actual = Software(faults, [&] { return nearest ? Round(value) : Trunc(value); });
  tally.Count(hardwareFaults);
  if (actual != expected || faults != hardwareFaults) {
    tally.Mismatch(Hex(value) + ": SSE " + std::to_string(expected) + ", software " +
                   std::to_string(actual));
  }
}

// The sums of products that turn points: doubles of every class, and some of the same size,
// where the products cancel.
// A second product that brings a b to within a few of its last bits of a rounding boundary
// of the double next to it: a midpoint between two doubles, or a double, give or take.
double NearBoundary(Operands& operands, double a, double b, double c, bool subtract) {
  const long double product = static_cast<long double>(a) * b;
  const double near = static_cast<double>(product);
  const double place = std::nextafter(near, INFINITY) - near;
  const int steps = static_cast<int>(operands.Below(5)) - 2;
  const long double boundary = near + (operands.Coin() ? place / 2 : place) * steps;
  const auto d = static_cast<double>((boundary - product) / c);
  // Half the time d moves to the adjacent double above or below, so the sum also falls slightly to
  // either side of where the solved value puts it.
  const double chosen =
      operands.Coin() ? d : std::nextafter(d, operands.Coin() ? INFINITY : -INFINITY);
  // In a difference c d is subtracted, so d changes sign to bring the result to the same place.
  return subtract ? -chosen : chosen;
}

void CheckProductSum(bool subtract, Operands& operands, Tally& tally) {
  const double a = operands.Double();
  const double b = operands.Double();
  // Half the time c is a scaled by 1 + k 2^-30, with k from 0 to 7. When d is also b, the two
  // products agree in about their first 27 bits or more and the difference cancels; k = 0 makes
  // them equal, barring a NaN or infinity.
  double c = operands.Coin() ? a * (1 + 0x1p-30 * static_cast<double>(operands.Below(8)))
                             : operands.Double();
  double d = operands.Coin() ? b : operands.Double();
  if (operands.Below(3) == 0) {
    // c must have its final value before d is solved from it. The scaling by 2^0 to 2^-39 varies
    // the size of c relative to the d it requires.
    c = std::ldexp(operands.Double(), -static_cast<int>(operands.Below(40)));
    d = NearBoundary(operands, a, b, c, subtract);
  }
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const double expected = X87ProductSum(subtract, a, b, c, d, hardwareFaults);
  const double actual = Software(faults, [&] {
    return subtract ? ExtendedProductDifference(a, b, c, d) : ExtendedProductSum(a, b, c, d);
  });
  tally.Count(hardwareFaults);
  if (std::bit_cast<uint64_t>(actual) != std::bit_cast<uint64_t>(expected) ||
      faults != hardwareFaults) {
    tally.Mismatch(Hex(a) + " " + Hex(b) + " " + Hex(c) + " " + Hex(d) + ": x87 " + Hex(expected) +
                   " faults " + FaultText(hardwareFaults) + ", software " + Hex(actual) +
                   " faults " + FaultText(faults));
  }
}

void CheckCompare(Relation relation, Operands& operands, Tally& tally) {
  const Bits80 a = operands.Any();
  // A quarter of the pairs are bit-identical; otherwise equal operands would be rare and the
  // equality branches hardly exercised. An identical pair can still be a NaN, which is not equal
  // to itself.
  const Bits80 b = operands.Below(4) == 0 ? a : operands.Coin() ? operands.Near(a) : operands.Any();
  unsigned hardwareFaults = 0;
  unsigned faults = 0;
  const bool expected = X87Compare(relation, a, b, hardwareFaults);
  const bool actual = Software(faults, [&] {
    const Extended x = SoftwareOf(a);
    const Extended y = SoftwareOf(b);
    switch (relation) {
      case Relation::Equal:
        return x == y;
      case Relation::NotEqual:
        return x != y;
      case Relation::Less:
        return x < y;
      case Relation::LessEqual:
        return x <= y;
      case Relation::Greater:
        return x > y;
      case Relation::GreaterEqual:
        break;
    }
    return x >= y;
  });
  tally.Count(hardwareFaults);
  if (actual != expected || faults != hardwareFaults) {
    tally.Mismatch(Hex(a) + " , " + Hex(b) + ": x87 " + std::to_string(expected) + " faults " +
                   FaultText(hardwareFaults) + ", software " + std::to_string(actual) + " faults " +
                   FaultText(faults));
  }
}

// An operation kind, and which faults its operands must have reached in a run (bits).
struct Kind {
  const char* name;
  void (*check)(Operands&, Tally&);
  // A minimum, not a full list: each bit set here must be raised at least once in a run, while
  // faults outside the mask are not checked against it.
  unsigned reached;
};

// An entry's position sets its seed, so inserting or reordering entries changes the operands of
// those that move. Lambdas here must capture nothing, as they convert to plain function pointers.
const Kind Kinds[] = {
    {"add", [](Operands& o, Tally& t) { CheckBinary(Binary::Add, o, t); },
     InvalidBit | OverflowBit},
    {"subtract", [](Operands& o, Tally& t) { CheckBinary(Binary::Subtract, o, t); },
     InvalidBit | OverflowBit},
    {"multiply", [](Operands& o, Tally& t) { CheckBinary(Binary::Multiply, o, t); },
     InvalidBit | OverflowBit},
    {"divide", [](Operands& o, Tally& t) { CheckBinary(Binary::Divide, o, t); },
     InvalidBit | DivisionByZeroBit | OverflowBit},
    {"sqrt", CheckSqrt, InvalidBit},
    {"from double", CheckFromDouble, InvalidBit},
    {"from integer", CheckFromInteger, NoFault},
    {"to double", CheckToDouble, InvalidBit | OverflowBit},
    {"Round", [](Operands& o, Tally& t) { CheckToInteger(ToInt::Round32, o, t); }, InvalidBit},
    {"Trunc", [](Operands& o, Tally& t) { CheckToInteger(ToInt::Trunc32, o, t); }, InvalidBit},
    {"Round16", [](Operands& o, Tally& t) { CheckToInteger(ToInt::Round16, o, t); }, InvalidBit},
    {"Trunc16", [](Operands& o, Tally& t) { CheckToInteger(ToInt::Trunc16, o, t); }, InvalidBit},
    {"product sum", [](Operands& o, Tally& t) { CheckProductSum(false, o, t); },
     InvalidBit | OverflowBit},
    {"product difference", [](Operands& o, Tally& t) { CheckProductSum(true, o, t); },
     InvalidBit | OverflowBit},
    {"Round of a double", [](Operands& o, Tally& t) { CheckDoubleToInteger(true, o, t); },
     InvalidBit},
    {"Trunc of a double", [](Operands& o, Tally& t) { CheckDoubleToInteger(false, o, t); },
     InvalidBit},
    {"==", [](Operands& o, Tally& t) { CheckCompare(Relation::Equal, o, t); }, InvalidBit},
    {"!=", [](Operands& o, Tally& t) { CheckCompare(Relation::NotEqual, o, t); }, InvalidBit},
    {"<", [](Operands& o, Tally& t) { CheckCompare(Relation::Less, o, t); }, InvalidBit},
    {"<=", [](Operands& o, Tally& t) { CheckCompare(Relation::LessEqual, o, t); }, InvalidBit},
    {">", [](Operands& o, Tally& t) { CheckCompare(Relation::Greater, o, t); }, InvalidBit},
    {">=", [](Operands& o, Tally& t) { CheckCompare(Relation::GreaterEqual, o, t); }, InvalidBit},
};

uint64_t OperationsPerKind() {
  const char* text = std::getenv("EXTENDED_DIFF_OPERATIONS");
  // Text that does not start with a number gives 0 operations, and then every kind with a required
  // fault fails its reached check.
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 200000;
}

TEST(ExtendedDiffTest, EveryOperationMatchesTheX87) {
  SetExtendedFaultHook(RecordFault);
  const uint64_t count = OperationsPerKind();
  constexpr size_t KindCount = std::size(Kinds);
  // Sized before any thread starts, so the elements never move. Each thread writes only its own
  // element, which is why no lock is needed.
  std::vector<Tally> tallies(KindCount);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < KindCount; ++k) {
    // k is captured by value because the loop changes it while threads run. The rest is captured
    // by reference and stays alive until the join.
    threads.emplace_back([&, k] {
      // The seed depends only on the kind, so a failure repeats whatever the thread scheduling,
      // and a longer run begins with the same operands as a shorter one.
      Operands operands(20260601 + k);
      for (uint64_t i = 0; i < count; ++i) Kinds[k].check(operands, tallies[k]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Removed only after the join, since a worker still running without the hook would appear to
  // raise no faults.
  SetExtendedFaultHook(nullptr);

  for (size_t k = 0; k < KindCount; ++k) {
    const Tally& tally = tallies[k];
    std::printf("%-18s %12" PRIu64 " operations, %" PRIu64 " differences; invalid %" PRIu64
                ", division by zero %" PRIu64 ", overflow %" PRIu64 "\n",
                Kinds[k].name, tally.operations, tally.mismatches, tally.faulted[0],
                tally.faulted[1], tally.faulted[2]);
    // EXPECT rather than ASSERT, so one failing kind does not hide the results of those after it.
    EXPECT_EQ(tally.mismatches, 0u) << Kinds[k].name << ", first: " << tally.first;
    for (int bit = 0; bit < 3; ++bit) {
      if ((Kinds[k].reached >> bit) & 1) {
        EXPECT_GT(tally.faulted[bit], 0u) << Kinds[k].name << " never raised fault bit " << bit;
      }
    }
  }
}

// Divisions whose quotients are hard to get right: significands at powers of two and next to
// them, with a lower half of all ones (where a digit's estimate from the upper half is too
// large) or the largest; exponents that give quotients about one, below the normal range
// (denormals, and the smallest normal reached by rounding), and overflowing ones.
TEST(ExtendedDiffTest, HardDivisionsMatchTheX87) {
  constexpr uint64_t Significands[] = {
      IntegerBit,          IntegerBit | 1,      0x80000000FFFFFFFFu, 0x8000000100000000u,
      0xAAAAAAAAAAAAAAABu, 0xC000000000000000u, 0xFFFFFFFF00000000u, 0xFFFFFFFF00000001u,
      0xFFFFFFFFFFFFFFFEu, 0xFFFFFFFFFFFFFFFFu,
  };
  struct Exponents {
    uint16_t dividend;
    uint16_t divisor;
  };
  constexpr Exponents Pairs[] = {
      {Bias, Bias},
      {Bias + 1, Bias},
      {Bias, Bias + 40},
      {30, Bias + 30},
      {1, Bias},
      {1, Bias + 1},
      {40, Bias + 100},
      {MaxExponent - 1, Bias},
      {MaxExponent - 1, 1},
      {MaxExponent - 1, Bias - 1},
  };
  SetExtendedFaultHook(RecordFault);
  Tally tally;
  for (const Exponents pair : Pairs) {
    for (const uint64_t dividend : Significands) {
      for (const uint64_t divisor : Significands) {
        for (const uint16_t sign : {uint16_t{0}, uint16_t{0x8000}}) {
          CompareBinary(Binary::Divide, {static_cast<uint16_t>(sign | pair.dividend), dividend},
                        {pair.divisor, divisor}, tally);
        }
      }
    }
  }
  SetExtendedFaultHook(nullptr);
  EXPECT_EQ(tally.mismatches, 0u) << "first: " << tally.first;
  EXPECT_GT(tally.faulted[2], 0u) << "no division overflowed";
}

}  // namespace
