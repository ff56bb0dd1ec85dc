// A 320x200 surface in the emulated PC's memory for drawing tests, framed by one paragraph of
// guard bytes on each side so that a stray write outside the surface shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "gfx13/display.h"
#include "pc/memory.h"

class TestSurface {
 public:
  static constexpr uint8_t Guard = 0xEE;
  static constexpr int GuardBytes = 16;

  TestSurface()
      : block_(PcGetMem(SurfaceSize + 2 * GuardBytes)),
        segment_(static_cast<BufferSegment>(PcSegmentOf(block_) + 1)) {
    InitGraphics();
    std::memset(block_, Guard, SurfaceSize + 2 * GuardBytes);
    std::memset(Pixels(), 0, SurfaceSize);
  }
  ~TestSurface() { PcFreeMem(block_); }
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  BufferSegment Segment() const { return segment_; }
  uint8_t* Pixels() const { return SurfacePointer(segment_); }
  uint8_t At(int x, int y) const { return Pixels()[y * ScreenWidth + x]; }

  bool GuardsIntact() const {
    const uint8_t* before = Pixels() - GuardBytes;
    const uint8_t* after = Pixels() + SurfaceSize;
    for (int i = 0; i < GuardBytes; ++i) {
      if (before[i] != Guard || after[i] != Guard) return false;
    }
    return true;
  }

  // (x, y) of every pixel that is not colour 0.
  std::set<std::pair<int, int>> Drawn() const {
    std::set<std::pair<int, int>> drawn;
    for (int offset = 0; offset < SurfaceSize; ++offset) {
      if (Pixels()[offset] != 0) drawn.emplace(offset % ScreenWidth, offset / ScreenWidth);
    }
    return drawn;
  }

  // Offsets of every byte that is not colour 0.
  std::set<int> DrawnOffsets() const {
    std::set<int> drawn;
    for (int offset = 0; offset < SurfaceSize; ++offset) {
      if (Pixels()[offset] != 0) drawn.insert(offset);
    }
    return drawn;
  }

 private:
  void* block_;
  BufferSegment segment_;
};
