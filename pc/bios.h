// The BIOS: the video service (INT 10h, function 00h, set video mode) and the timer tick count
// at 0040:006Ch of the BIOS data area.
#pragma once

#include <cstdint>

inline constexpr uint8_t VideoModeText = 0x03;
inline constexpr uint8_t VideoModeGraphics = 0x13;

// INT 10h with AH = 0, AL = mode: mode 13h clears video memory and shows graphics, mode 3
// returns to the text console.
void PcBiosSetVideoMode(uint8_t mode);
uint8_t PcBiosVideoMode();

// The 32-bit count at 0040:006Ch, brought up to date with the clock first.
uint32_t PcBiosTickCount();
