// The 128-bit operations by halves of 64 bits, which the browser's build of the software
// extended type uses, against the compiler's own 128-bit arithmetic: operands at the edges of
// each half (powers of two and their neighbours, runs of ones, the largest) and random ones.
#include <gtest/gtest.h>

#include <cinttypes>
#include <random>
#include <string>

#include "math3d/extended_software.h"

namespace {

using extended_detail::Wide;

// Values whose halves sit at carries, borrows and the digits' boundaries.
constexpr uint64_t EdgeValues[] = {
    0,
    1,
    0xFFFFFFFFu,
    uint64_t{1} << 32,
    0x100000001u,
    0x7FFFFFFFFFFFFFFFu,
    uint64_t{1} << 63,
    (uint64_t{1} << 63) | 1,
    0x80000000FFFFFFFFu,
    0x8000000100000000u,
    0xAAAAAAAAAAAAAAABu,
    0xFFFFFFFF00000000u,
    0xFFFFFFFF00000001u,
    0xFFFFFFFFFFFFFFFEu,
    0xFFFFFFFFFFFFFFFFu,
};

std::string Hex(Wide value) {
  char text[48];
  std::snprintf(text, sizeof text, "%016" PRIX64 ":%016" PRIX64, static_cast<uint64_t>(value >> 64),
                static_cast<uint64_t>(value));
  return text;
}

// The edge values, then random ones, some of them sparse or cut to a few bits.
class Values {
 public:
  static constexpr int RandomCount = 20000;

  uint64_t Next(int index) {
    if (index < static_cast<int>(std::size(EdgeValues))) return EdgeValues[index];
    const uint64_t bits = random_();
    switch (random_() % 4) {
      case 0:
        return bits >> (random_() % 64);
      case 1:
        return bits | (uint64_t{1} << 63);
      default:
        return bits;
    }
  }

 private:
  std::mt19937_64 random_{20270104};
};

constexpr int Count = static_cast<int>(std::size(EdgeValues)) + Values::RandomCount;

TEST(WideArithmeticByHalves, ProductsMatch) {
  Values first;
  Values second;
  for (int i = 0; i < Count; ++i) {
    const uint64_t a = first.Next(i);
    for (int j = 0; j < static_cast<int>(std::size(EdgeValues)); ++j) {
      const uint64_t b = j == 0 ? second.Next(i) : EdgeValues[j];
      ASSERT_EQ(Hex(extended_detail::ProductByHalves(a, b)), Hex(static_cast<Wide>(a) * b))
          << a << " x " << b;
    }
  }
}

TEST(WideArithmeticByHalves, ShiftsByEveryCountMatch) {
  Values high;
  Values low;
  for (int i = 0; i < 2000; ++i) {
    const Wide value = (static_cast<Wide>(high.Next(i)) << 64) | low.Next(i + 7);
    for (int count = 0; count < 128; ++count) {
      ASSERT_EQ(Hex(extended_detail::ShiftRightByHalves(value, count)), Hex(value >> count))
          << Hex(value) << " >> " << count;
      ASSERT_EQ(Hex(extended_detail::ShiftLeftByHalves(value, count)), Hex(value << count))
          << Hex(value) << " << " << count;
    }
  }
}

// Divisors with the top bit set, and high parts from zero to one below the divisor: the digits'
// estimates from the divisor's top half are too large by one or two where its lower half is
// large, and the remainder lands on every side of the divisor's halves.
TEST(WideArithmeticByHalves, DivisionsMatch) {
  Values divisors;
  Values highs;
  Values lows;
  for (int i = 0; i < Count; ++i) {
    const uint64_t divisor = divisors.Next(i) | (uint64_t{1} << 63);
    const uint64_t random = highs.Next(i);
    const uint64_t candidates[] = {0, 1, divisor - 1, divisor - 2, divisor >> 1, random % divisor};
    for (const uint64_t high : candidates) {
      for (const uint64_t low : {uint64_t{0}, ~uint64_t{0}, lows.Next(i)}) {
        const Wide dividend = (static_cast<Wide>(high) << 64) | low;
        uint64_t remainder = 0;
        const uint64_t quotient = extended_detail::DivideByHalves(high, low, divisor, remainder);
        ASSERT_EQ(quotient, static_cast<uint64_t>(dividend / divisor))
            << Hex(dividend) << " / " << divisor;
        ASSERT_EQ(remainder, static_cast<uint64_t>(dividend % divisor))
            << Hex(dividend) << " % " << divisor;
      }
    }
  }
}

}  // namespace
