#include "gfx13/display.h"

#include "pc/memory.h"

uint16_t RowOffset[ScreenHeight];

void InitGraphics() {
  for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
}

uint8_t* SurfacePointer(BufferSegment surface) { return PcPointer(surface, 0); }
