// The address space of the emulated PC: 1 MiB of conventional memory plus the 64 KiB above it,
// so that every segment:offset pair is inside. Linear address = segment * 16 + offset. Apart
// from the heap (pc/memory.h), which reports a failure through the run time's error report:
// what only reads and writes memory, such as the text screen, calls nothing above it.
#pragma once

#include <cstdint>

inline constexpr uint32_t PcMemorySize = 0x110000;

// The host address of segment:offset.
uint8_t* PcPointer(uint16_t segment, uint16_t offset);
