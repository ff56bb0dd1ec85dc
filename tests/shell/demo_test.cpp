/*
 * Checks the text of the frame rate and the ticks counted for a run.
 */
#include "shell/demo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameRate, IsWrittenWithTwoDecimalsHalvesAwayFromZero) {
  // The rate is frames times 18.2 over ticks: 5 frames in 728 ticks give exactly 0.125, written
  // 0.13.
  const struct {
    int32_t frames, ticks;
    const char* text;
  } cases[] = {{91, 50, "33.12"},    {125, 100, "22.75"}, {3, 400, "0.14"}, {5, 728, "0.13"},
               {1000, 260, "70.00"}, {1, 1, "18.20"},     {0, 7, "0.00"},   {199, 2, "1810.90"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(FormatFrameRate(c.frames, c.ticks).text), c.text)
        << c.frames << " frames in " << c.ticks << " ticks";
  }
}

TEST(FrameRate, ARunAcrossMidnightCountsTheTicksOfTheDay) {
  EXPECT_EQ(RunTicks(260), 260);
  EXPECT_EQ(RunTicks(0), 0);
  // A negative difference gains a day of 1573040 ticks: -1572990 becomes 50.
  EXPECT_EQ(RunTicks(10 - 1573000), 50);
}

}  // namespace
