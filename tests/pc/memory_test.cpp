/*
 * Checks where a first-fit heap of 16-byte paragraphs places its blocks. The fixture resets the
 * heap to a fixed range before each test, so a block's segment can be foretold as an offset from
 * First. Running out of memory ends the process, so that test runs in a child.
 */
#include "pc/memory.h"

#include <gtest/gtest.h>

#include "tests/support/child.h"

namespace {

constexpr uint16_t First = 0x2000;
// Exclusive: a block of exactly 256 paragraphs still fits.
constexpr uint16_t End = 0x2100;  // 256 paragraphs

class HeapTest : public testing::Test {
 protected:
  void SetUp() override { PcHeapReset(First, End); }
};

TEST_F(HeapTest, BlocksStartOnParagraphsAndRoundUpToThem) {
  void* one = PcGetMem(1);
  void* seventeen = PcGetMem(17);
  void* next = PcGetMem(16);
  EXPECT_EQ(PcSegmentOf(one), First);
  EXPECT_EQ(PcSegmentOf(seventeen), First + 1);
  // One paragraph for the 1 byte and two for the 17, with no header between blocks.
  EXPECT_EQ(PcSegmentOf(next), First + 3);
  for (void* block : {one, seventeen, next}) {
    EXPECT_EQ(PcPointer(PcSegmentOf(block), 0), block);
  }
}

TEST_F(HeapTest, FirstFitReusesFreedSpace) {
  void* a = PcGetMem(10 * 16);
  void* b = PcGetMem(10 * 16);
  PcFreeMem(a);
  void* small = PcGetMem(5 * 16);   // into the hole a left
  void* tooBig = PcGetMem(6 * 16);  // the 5 paragraphs left of it are too few
  void* fits = PcGetMem(5 * 16);    // they fit exactly
  EXPECT_EQ(PcSegmentOf(b), First + 10);
  EXPECT_EQ(PcSegmentOf(small), First);
  EXPECT_EQ(PcSegmentOf(tooBig), First + 20);
  EXPECT_EQ(PcSegmentOf(fits), First + 5);
}

TEST_F(HeapTest, TheWholeHeapCanBeTakenAgainOnceFreed) {
  void* all = PcGetMem(256 * 16);
  PcFreeMem(all);
  // PcFreeMem gets no size, so this also needs the heap to have remembered it.
  EXPECT_EQ(PcSegmentOf(PcGetMem(256 * 16)), First);
}

TEST_F(HeapTest, ExhaustionIsRunTimeError203AtTheCaller) {
  const ChildResult result = RunInChild([] {
    // Leaves 56 paragraphs, too few for the next 100.
    PcGetMem(200 * 16);
    void* volatile block = PcGetMem(100 * 16);  // kept, so the call is not the lambda's last
    PcFreeMem(block);
  });
  EXPECT_EQ(result.exitCode, 203);
  const std::string location = ReportLocation(result.out, 203);
  ASSERT_NE(location, "") << result.out;
  EXPECT_NE(SourceLinesOf(location).find("memory_test.cpp"), std::string::npos);
}

}  // namespace
