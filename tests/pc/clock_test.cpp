#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "pc/bios.h"
#include "pc/clock.h"

namespace {

using namespace std::chrono_literals;

struct TickCase {
  uint64_t time;
  uint32_t ticks;
};

// Ascending, since the clock only moves forward.
TEST(VirtualClock, TicksAreRoundedDownExactlyEvenWhereTheProductPasses64Bits) {
  const TickCase cases[] = {
      {90630000000, 65543},        // one hour
      {90630767667, 65543},        // one dot before tick 65544
      {90630767668, 65544},        // tick 65544 begins
      {21751200000000, 15730426},  // ten days: t * 1193182 no longer fits in 64 bits
  };
  ASSERT_LE(PcClockNow(), cases[0].time);
  for (const TickCase& c : cases) {
    PcClockAdvanceTo(c.time);
    EXPECT_EQ(PcClockTicks(), c.ticks) << "at " << c.time;
  }
}

// Whole ticks of any time in any unit, exact also where the time's remainder times the timer's
// rate passes 64 bits (units of a nanosecond and finer, the largest times).
TEST(VirtualClock, TimerTicksOfAnyUnitAreRoundedDownExactly) {
  struct UnitCase {
    uint64_t time;
    uint64_t unitsPerSecond;
    uint64_t ticks;
  };
  const UnitCase cases[] = {
      {UINT64_MAX, DotsPerSecond, 13340650473150},
      {UINT64_MAX, 1000000000, 335850875661},
      {UINT64_MAX - 1, 1000000000, 335850875661},
      {UINT64_MAX, uint64_t{1} << 40, 305454591},
      {(uint64_t{1} << 40) - 1, uint64_t{1} << 40, 18},
      {UINT64_MAX - 65536, UINT64_MAX / 65536, 1193181},
      {UINT64_MAX, UINT64_MAX / 65536, 1193182},
  };
  for (const UnitCase& c : cases) {
    EXPECT_EQ(PcTimerTicks(c.time, c.unitsPerSecond), c.ticks)
        << c.time << " in units of 1/" << c.unitsPerSecond << " s";
  }
}

TEST(VirtualClock, NeverMovesBackAndStandsStillOnItsOwn) {
  PcClockAdvanceTo(1000);
  const uint64_t now = PcClockNow();
  PcClockAdvanceTo(now - 1);
  EXPECT_EQ(PcClockNow(), now);
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(PcClockNow(), now);
}

class RealClock : public testing::Test {
 protected:
  void SetUp() override { PcClockUseRealTime(true); }
  void TearDown() override { PcClockUseRealTime(false); }
};

constexpr uint64_t Millisecond = DotsPerSecond / 1000;

TEST_F(RealClock, MovingForwardSleepsAndAReadingCatchesUpWithRealTime) {
  const auto start = std::chrono::steady_clock::now();
  const uint64_t begin = PcClockNow();
  PcClockAdvanceTo(begin + 20 * Millisecond);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

  // A program that stops reading falls behind by no more than the slack of 2 ms.
  const uint64_t beforePause = PcClockNow();
  std::this_thread::sleep_for(50ms);
  EXPECT_GE(PcClockNow(), beforePause + 48 * Millisecond);
}

uint32_t TicksSinceLocalMidnight() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<uint32_t>(seconds * 1193182ULL / 65536);
}

TEST_F(RealClock, BiosTicksCountFromLocalMidnight) {
  const uint32_t before = TicksSinceLocalMidnight();
  const uint32_t ticks = PcBiosTickCount();
  const uint32_t after = TicksSinceLocalMidnight() + 19;  // the second under way
  if (after < before) GTEST_SKIP() << "midnight passed";
  EXPECT_GE(ticks, before);
  EXPECT_LE(ticks, after);
  EXPECT_LT(ticks, 1573040u);
}

// The count is the machine's time, not the wall clock's: a minute that passes on the machine's
// clock alone (here on the virtual clock, as in a browser whose page was hidden the wall clock
// goes on alone) moves it by a minute's ticks, though almost no real time has passed.
TEST_F(RealClock, BiosTicksFollowTheMachinesClockNotTheWallClock) {
  PcBiosReset();
  const uint32_t before = PcBiosTickCount();
  PcClockUseRealTime(false);
  PcClockAdvanceTo(PcClockNow() + 60 * DotsPerSecond);
  PcClockUseRealTime(true);
  const uint32_t after = PcBiosTickCount();
  if (after < before) GTEST_SKIP() << "midnight passed";
  EXPECT_GE(after - before, 1092u);  // 60 s of 18.2065 ticks
  EXPECT_LE(after - before, 1093u);
}

}  // namespace
