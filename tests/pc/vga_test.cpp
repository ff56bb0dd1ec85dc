/*
 * Drives the VGA's DAC and input status ports and the BIOS video mode and tick count, then checks
 * what they leave in memory and on the clock. Clock, DAC and video memory are shared by the tests
 * here, so each test starts from the present time and writes the state it needs. Time is counted
 * in dots, and reading the input status moves it on to the next edge of the retrace.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace {

constexpr uint64_t Frame = 359200;  // 449 lines of 800 dots

// The start of a display frame after the present time, so each case sets its own time.
uint64_t NextFrameStart() {
  // The result is strictly later than now: at exactly 359200 it gives 718400, so the clock is not
  // asked to go back.
  return (PcClockNow() / Frame + 1) * Frame;
}

TEST(Dac, TriplesAdvanceTheIndexWrapAfter255AndKeepSixBits) {
  const uint64_t before = PcClockNow();
  // 10, 20 and 0xFF fill entry 255, the last cut to 63; the index then wraps, 1, 2 and 3 fill
  // entry 0, and 4 leaves entry 1 unfinished at its red.
  PcOutPort(PortDacWriteIndex, 255);
  for (const uint8_t level : {10, 20, 0xFF, 1, 2, 3, 4}) PcOutPort(PortDacData, level);
  PcOutPort(PortDacWriteIndex, 7);  // a new index starts again at red
  PcOutPort(PortDacData, 40);

  const uint8_t* dac = PcDacEntries();
  EXPECT_EQ(dac[255 * 3 + 0], 10);
  EXPECT_EQ(dac[255 * 3 + 1], 20);
  EXPECT_EQ(dac[255 * 3 + 2], 63);
  EXPECT_EQ(dac[0], 1);
  EXPECT_EQ(dac[1], 2);
  EXPECT_EQ(dac[2], 3);
  EXPECT_EQ(dac[3], 4);
  EXPECT_EQ(dac[7 * 3], 40);
  EXPECT_EQ(PcClockNow(), before) << "only reads of the input status move time";
}

struct StatusRead {
  uint64_t offset;  // from the start of a display frame whose retrace is at its start
  uint8_t status;
  uint64_t timeAfter;  // from the same frame start
};

class RetraceSchedule : public testing::TestWithParam<StatusRead> {};

TEST_P(RetraceSchedule, ReadMovesTimeToTheEdgeOfTheRetrace) {
  const StatusRead read = GetParam();
  const uint64_t frameStart = NextFrameStart();
  PcClockAdvanceTo(frameStart + read.offset);
  EXPECT_EQ(PcInPort(PortInputStatus), read.status);
  EXPECT_EQ(PcClockNow(), frameStart + read.timeAfter);
}

// The retrace takes the first 1600 dots, two lines of 800. Both sides of each edge are read, since
// dot 1599 still reports it and dot 1600 no longer does.
INSTANTIATE_TEST_SUITE_P(Reads, RetraceSchedule,
                         testing::Values(StatusRead{0, StatusRetrace, 1600},
                                         StatusRead{1599, StatusRetrace, 1600},
                                         StatusRead{1600, 0, Frame},
                                         StatusRead{Frame - 1, 0, Frame}));

TEST(Bios, GraphicsModeClearsVideoMemoryAndTheDac) {
  uint8_t* video = PcPointer(0xA000, 0);
  std::memset(video, 0x5A, 65536);
  PcOutPort(PortDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) PcOutPort(PortDacData, 33);

  PcBiosSetVideoMode(VideoModeGraphics);
  EXPECT_EQ(PcBiosVideoMode(), VideoModeGraphics);
  const uint8_t zeros[64000] = {};
  EXPECT_EQ(std::memcmp(video, zeros, sizeof zeros), 0);
  // The clearing stops after the 320 by 200 picture, so the next byte keeps its fill.
  EXPECT_EQ(video[64000], 0x5A);
  EXPECT_EQ(std::memcmp(PcDacEntries(), zeros, 768), 0);

  PcBiosSetVideoMode(VideoModeText);
  EXPECT_EQ(PcBiosVideoMode(), VideoModeText);
}

TEST(Bios, TickCountIsKeptInTheBiosDataArea) {
  // Moving on first makes the count nonzero, so untouched zero memory could not pass for a stored
  // count.
  PcClockAdvanceTo(PcClockNow() + DotsPerSecond);  // at least 18 ticks on
  const uint32_t ticks = PcBiosTickCount();
  EXPECT_EQ(ticks, PcClockTicks());
  uint32_t stored = 0;
  std::memcpy(&stored, PcPointer(0x0040, 0x006C), sizeof stored);
  EXPECT_EQ(stored, ticks);
}

}  // namespace
