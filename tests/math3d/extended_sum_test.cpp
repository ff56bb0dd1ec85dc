// ExtendedSum against the floating-point unit itself: the sum in extended precision, rounded
// to a double.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "math3d/reals.h"

namespace {

double UnitSum(double a, double b) {
  return static_cast<double>(static_cast<Extended>(a) + b);
}

uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

// A double with a random mantissa and sign and the given binary exponent.
double RandomDouble(std::mt19937_64& random, int exponent) {
  const uint64_t mantissa = random() & ((uint64_t{1} << 52) - 1);
  const double value = std::ldexp(std::bit_cast<double>(0x3FF0000000000000u | mantissa), exponent);
  return (random() & 1) != 0 ? -value : value;
}

// Every pair of a grid of exponents 0 to 70 apart, where the exact sum needs up to 123 bits.
TEST(ExtendedSumTest, MatchesTheUnitOnRandomPairs) {
  std::mt19937_64 random(20240601);
  for (int gap = 0; gap <= 70; ++gap) {
    for (int i = 0; i < 20000; ++i) {
      const int exponent = static_cast<int>(random() % 40) - 20;
      const double a = RandomDouble(random, exponent);
      const double b = RandomDouble(random, exponent - gap);
      ASSERT_EQ(Bits(ExtendedSum(a, b)), Bits(UnitSum(a, b))) << a << " + " << b;
      ASSERT_EQ(Bits(ExtendedSum(b, a)), Bits(UnitSum(b, a))) << b << " + " << a;
    }
  }
}

// s plus an error e of 2045/4096 to 2048/4096 of s's last place, just below and just above the
// point where the extended sum lands on the midpoint, for odd and even s and at powers of two:
// the cases where rounding twice differs from rounding once are among them.
TEST(ExtendedSumTest, MatchesTheUnitNearEveryMidpoint) {
  std::mt19937_64 random(7);
  int twiceDiffers = 0;
  for (int i = 0; i < 20000; ++i) {
    double s = RandomDouble(random, static_cast<int>(random() % 60) - 30);
    if (i % 10 == 0) s = std::copysign(std::ldexp(1.0, static_cast<int>(random() % 20)), s);
    const double ulp = std::nextafter(std::fabs(s), INFINITY) - std::fabs(s);
    for (const double part : {2045.0, 2046.0, 2047.0, 2048.0}) {
      for (const double nudge : {-1.0, 0.0, 1.0}) {
        for (const double sign : {-1.0, 1.0}) {
          const double e = sign * (ulp * (part / 4096.0) + nudge * std::ldexp(ulp, -40));
          ASSERT_EQ(Bits(ExtendedSum(s, e)), Bits(UnitSum(s, e))) << s << " + " << e;
          ASSERT_EQ(Bits(ExtendedSum(e, s)), Bits(UnitSum(e, s))) << e << " + " << s;
          if (UnitSum(s, e) != s + e) ++twiceDiffers;
        }
      }
    }
  }
  EXPECT_GT(twiceDiffers, 1000);
}

TEST(ExtendedSumTest, ZeroSumsAndZeros) {
  for (const double a : {0.0, -0.0, 1.5, -1.5, 0x1p-60}) {
    for (const double b : {0.0, -0.0, -a}) {
      EXPECT_EQ(Bits(ExtendedSum(a, b)), Bits(UnitSum(a, b))) << a << " + " << b;
    }
  }
}

}  // namespace
