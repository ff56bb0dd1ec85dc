#include "gfx13/display.h"

#include <cstring>

#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/vga.h"

uint16_t RowOffset[ScreenHeight];

void InitGraphics() {
  for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
}

void SetGraphicsMode() {
  PcBiosSetVideoMode(VideoModeGraphics);
}

void SetTextMode() {
  PcBiosSetVideoMode(VideoModeText);
}

// The heap hands out whole paragraphs, so the block is offset 0 of its own segment.
void AllocFrameBuffer(void*& block, BufferSegment& surface) {
  block = PcGetMem(SurfaceSize);
  surface = PcSegmentOf(block);
}

void FreeFrameBuffer(void*& block) {
  PcFreeMem(block);
  block = nullptr;
}

// The same bytes as 16000 stores of the colour replicated into a 32-bit word.
void ClearBuffer(uint8_t color, BufferSegment surface) {
  std::memset(SurfacePointer(surface), color, SurfaceSize);
}

// The same bytes as 16000 ascending 32-bit moves; the two surfaces never overlap.
void CopyToScreen(BufferSegment source, BufferSegment destination) {
  std::memcpy(SurfacePointer(destination), SurfacePointer(source), SurfaceSize);
}

void SetPalette(const uint8_t (&palette)[DacSize]) {
  PcOutPort(PortDacWriteIndex, 0);
  for (const uint8_t level : palette) PcOutPort(PortDacData, level);
}

// Waits out a retrace already under way, then waits for the next one to begin.
void WaitRetrace() {
  while ((PcInPort(PortInputStatus) & StatusRetrace) != 0) {
  }
  while ((PcInPort(PortInputStatus) & StatusRetrace) == 0) {
  }
}

// Memory is linear, segment * 16 + offset, so the surface is found from the start of memory.
uint8_t* SurfacePointer(BufferSegment surface) {
  static uint8_t* const memory = PcPointer(0, 0);
  return memory + static_cast<uint32_t>(surface) * 16;
}
