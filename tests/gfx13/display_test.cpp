/*
 * Checks the display layer against the emulated PC, reading back its video mode, memory, palette
 * registers and clock after each call. That machine state belongs to the process, so a test sets
 * up what it depends on or works relative to what it finds. Tests that need a frame buffer use the
 * Surfaces fixture, which takes one from the emulated heap and gives it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx13/display.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace {

TEST(Display, RowOffsetHoldsTheStartOfEveryRow) {
  InitGraphics();
  const struct {
    int y;
    uint16_t offset;
  } rows[] = {{0, 0}, {1, 320}, {2, 640}, {199, 63680}};
  for (const auto& row : rows) EXPECT_EQ(RowOffset[row.y], row.offset) << "row " << row.y;
}

TEST(Display, ModesGoThroughTheBios) {
  SetGraphicsMode();
  EXPECT_EQ(PcBiosVideoMode(), VideoModeGraphics);
  SetTextMode();
  EXPECT_EQ(PcBiosVideoMode(), VideoModeText);
}

// The same segment comes back the second time only if FreeFrameBuffer really released the block,
// besides clearing the pointer.
TEST(Display, FrameBufferStartsItsSegmentAndIsReturnedToTheHeap) {
  void* block = nullptr;
  BufferSegment segment = 0;
  AllocFrameBuffer(block, segment);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(PcPointer(segment, 0), block);
  FreeFrameBuffer(block);
  EXPECT_EQ(block, nullptr);

  void* again = nullptr;
  BufferSegment againSegment = 0;
  AllocFrameBuffer(again, againSegment);
  EXPECT_EQ(againSegment, segment) << "the freed block is the first that fits";
  FreeFrameBuffer(again);
}

TEST(Display, FrameBufferBeyondTheHeapIsRuntimeError203) {
  // 3999 paragraphs are 63984 bytes, 16 too few. The statement runs in a child process, so the
  // shrunken heap does not reach later tests.
  EXPECT_EXIT(
      {
        PcHeapReset(0x1000, 0x1000 + 3999);  // one paragraph short of 64000 bytes
        void* block = nullptr;
        BufferSegment segment = 0;
        AllocFrameBuffer(block, segment);
      },
      testing::ExitedWithCode(203), "");
}

class Surfaces : public testing::Test {
 protected:
  void SetUp() override { AllocFrameBuffer(block_, buffer_); }
  void TearDown() override { FreeFrameBuffer(block_); }
  void* block_ = nullptr;
  BufferSegment buffer_ = 0;
};

TEST_F(Surfaces, ClearBufferFillsTheSurfaceAndNothingAfterIt) {
  uint8_t* surface = SurfacePointer(buffer_);
  // The marker at byte 64000 differs from the fill colour 7, so a fill one byte too long shows.
  surface[SurfaceSize] = 0x55;
  ClearBuffer(7, buffer_);
  for (int i = 0; i < SurfaceSize; ++i) ASSERT_EQ(surface[i], 7) << "byte " << i;
  EXPECT_EQ(surface[SurfaceSize], 0x55);
}

TEST_F(Surfaces, CopyToScreenChangesOnlyTheVisible64000Bytes) {
  uint8_t* source = SurfacePointer(buffer_);
  uint8_t* video = SurfacePointer(ScreenSegment);
  std::memset(video, 0xEE, 65536);
  // The pattern repeats every 251 bytes, which does not divide 320, so a copy displaced by a whole
  // row would not match.
  for (int i = 0; i < SurfaceSize; ++i) source[i] = static_cast<uint8_t>(i * 7 % 251);
  CopyToScreen(buffer_, ScreenSegment);
  EXPECT_EQ(std::memcmp(video, source, SurfaceSize), 0);
  for (int i = SurfaceSize; i < 65536; ++i) ASSERT_EQ(video[i], 0xEE) << "byte " << i;
}

TEST(Display, SetPaletteLoadsAll256EntriesFromIndex0) {
  PcOutPort(PortDacWriteIndex, 5);  // left mid-entry by an earlier writer
  PcOutPort(PortDacData, 1);
  uint8_t palette[768];
  // Levels stay within the DAC's six bits. Entry 0 becomes 0, 5, 10, so the 61, 62, 63 written
  // later are a visible change.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 5 % 64);
  SetPalette(palette);
  EXPECT_EQ(std::memcmp(PcDacEntries(), palette, 768), 0);

  // 768 bytes after a 0 leave the DAC at red of entry 0 again.
  for (const uint8_t level : {61, 62, 63}) PcOutPort(PortDacData, level);
  EXPECT_EQ(PcDacEntries()[0], 61);
  EXPECT_EQ(PcDacEntries()[1], 62);
  EXPECT_EQ(PcDacEntries()[2], 63);
  EXPECT_EQ(PcDacEntries()[3], palette[3]);
}

constexpr uint64_t Frame = 359200;
constexpr uint64_t Retrace = 1600;

// Entered during a retrace, the wait sees it end and returns in the next one.
TEST(Display, WaitRetraceReturnsInsideTheNextRetraceBegun) {
  // The entries sit on both sides of each edge: the first and last tick of a retrace, the first
  // tick after it and the last of the frame. All four expect 359200 + 1600 = 360800.
  const struct {
    uint64_t enteredAt;  // in the frame after the present time
    uint64_t returnsAt;  // the end of the retrace it returned in
  } waits[] = {{0, Frame + Retrace},
               {Retrace - 1, Frame + Retrace},
               {Retrace, Frame + Retrace},
               {Frame - 1, Frame + Retrace}};
  for (const auto& wait : waits) {
    // Takes the next frame boundary after the present, so the clock is only moved forward. A wait
    // that ended at 720000 gives (2 + 1) * 359200 = 1077600.
    const uint64_t frameStart = (PcClockNow() / Frame + 1) * Frame;
    PcClockAdvanceTo(frameStart + wait.enteredAt);
    WaitRetrace();
    EXPECT_EQ(PcClockNow(), frameStart + wait.returnsAt) << "entered at " << wait.enteredAt;
  }
}

}  // namespace
