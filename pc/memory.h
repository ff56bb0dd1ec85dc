// Memory of the emulated PC (pc/address_space.h) and its heap, which hands out
// paragraph-aligned blocks of conventional memory below A0000h (video memory).
#pragma once

#include <cstdint>

#include "pc/address_space.h"

// A block of at least `bytes`, starting on a paragraph; run-time error 203 when the heap cannot
// supply it.
void* PcGetMem(uint32_t bytes);
void PcFreeMem(void* block);

// The segment whose offset 0 is the first byte of a paragraph-aligned block.
uint16_t PcSegmentOf(const void* block);

// Limits the heap to the paragraphs [first, end) of conventional memory and empties it.
// The machine starts with the whole free area; tests use smaller heaps.
void PcHeapReset(uint16_t firstSegment, uint16_t endSegment);

// Every byte 0 and the whole free area a heap again, as at power-on.
void PcMemoryReset();
