// Mode 13h display control: video modes, the off-screen frame buffer, its copy to the screen,
// the palette and the vertical retrace.
#pragma once

#include <cstdint>

#include "pc/screen.h"

// A 16-bit segment naming a 320x200 surface of one-byte pixels at offset 0 of the segment;
// ScreenSegment names the screen. The surface's geometry is the screen's (pc/screen.h).
using BufferSegment = uint16_t;

extern uint16_t RowOffset[ScreenHeight];  // entry y = y * 320

// Module start-up: fills RowOffset.
void InitGraphics();

void SetGraphicsMode();
void SetTextMode();

// A 64000-byte heap block at offset 0 of its own segment; run-time error 203 when none is left.
void AllocFrameBuffer(void*& block, BufferSegment& surface);
void FreeFrameBuffer(void*& block);

void ClearBuffer(uint8_t color, BufferSegment surface);
void CopyToScreen(BufferSegment source, BufferSegment destination);

// Loads all 256 DAC entries from 768 bytes of red, green, blue levels 0-63.
void SetPalette(const uint8_t (&palette)[DacSize]);

// Returns at the start of a vertical retrace.
void WaitRetrace();

// The first byte of a surface in the PC's memory.
uint8_t* SurfacePointer(BufferSegment surface);
