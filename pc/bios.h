// The BIOS: the video service (INT 10h, function 00h, set video mode) and the timer tick count
// at 0040:006Ch of the BIOS data area.
#pragma once

#include <cstdint>

inline constexpr uint8_t VideoModeText = 0x03;
inline constexpr uint8_t VideoModeGraphics = 0x13;

// Where the BIOS turns the tick count back to 0, at midnight.
inline constexpr int32_t TicksPerDay = 1573040;

// INT 10h with AH = 0, AL = mode: mode 13h clears video memory and the DAC and shows graphics,
// mode 3 clears the text screen and returns to it.
void PcBiosSetVideoMode(uint8_t mode);
uint8_t PcBiosVideoMode();

// Told of every mode set, once the mode's screen is cleared: the video glue installs it, to
// show the screen and to clear the console's. None at power-on.
using PcVideoModeSink = void (*)(uint8_t oldMode, uint8_t newMode);
void PcBiosSetModeSink(PcVideoModeSink sink);

// The 32-bit count at 0040:006Ch, brought up to date with the clock first.
uint32_t PcBiosTickCount();

// Text mode and no sink, as at power-on.
void PcBiosReset();
