// The heap: a first-fit list of paragraph-aligned blocks of conventional memory.
#include "pc/memory.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "pc/errors.h"
#include "pc/screen.h"

namespace {

// Where DOS would have loaded the program and its data: the heap starts above them.
constexpr uint16_t HeapFirstSegment = 0x1000;
constexpr uint16_t HeapEndSegment = ScreenSegment;  // video memory begins there

struct Block {
  uint32_t first;  // paragraph numbers, [first, end)
  uint32_t end;
};

constexpr int MaxBlocks = 64;
std::array<Block, MaxBlocks> used;  // allocated blocks, ascending by address
int usedCount = 0;
uint32_t heapFirst = HeapFirstSegment;
uint32_t heapEnd = HeapEndSegment;

bool Allocate(uint32_t paragraphs, uint32_t& first) {
  if (usedCount == MaxBlocks) return false;
  uint32_t candidate = heapFirst;
  int at = 0;
  for (; at < usedCount; ++at) {
    if (used[at].first - candidate >= paragraphs) break;
    candidate = used[at].end;
  }
  if (at == usedCount && heapEnd - candidate < paragraphs) return false;
  for (int i = usedCount; i > at; --i) used[i] = used[i - 1];
  used[at] = {candidate, candidate + paragraphs};
  ++usedCount;
  first = candidate;
  return true;
}

}  // namespace

void* PcGetMem(uint32_t bytes) {
  const uint32_t paragraphs = (bytes + 15) / 16;
  uint32_t first = 0;
  if (paragraphs == 0 || paragraphs > 0x10000 || !Allocate(paragraphs, first)) {
    PcRunError(PcErrorHeapOverflow, __builtin_return_address(0));
  }
  return PcPointer(static_cast<uint16_t>(first), 0);
}

void PcFreeMem(void* block) {
  const uint32_t first = PcSegmentOf(block);
  for (int i = 0; i < usedCount; ++i) {
    if (used[i].first != first) continue;
    for (int j = i; j + 1 < usedCount; ++j) used[j] = used[j + 1];
    --usedCount;
    return;
  }
}

uint16_t PcSegmentOf(const void* block) {
  const auto linear = static_cast<uint32_t>(static_cast<const uint8_t*>(block) - PcPointer(0, 0));
  return static_cast<uint16_t>(linear / 16);
}

void PcHeapReset(uint16_t firstSegment, uint16_t endSegment) {
  heapFirst = firstSegment;
  heapEnd = endSegment;
  usedCount = 0;
}

void PcMemoryReset() {
  std::memset(PcPointer(0, 0), 0, PcMemorySize);
  PcHeapReset(HeapFirstSegment, HeapEndSegment);
}
