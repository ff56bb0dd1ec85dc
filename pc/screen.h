// The mode 13h screen as the VGA lays it out: 320x200 pixels of one byte, row by row, from
// A000:0000, each byte an entry of the DAC, whose 256 entries hold red, green and blue levels
// of 6 bits.
#pragma once

#include <cstdint>

inline constexpr uint16_t ScreenSegment = 0xA000;
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int SurfaceSize = ScreenWidth * ScreenHeight;  // bytes, as of every surface
inline constexpr int DacEntries = 256;
inline constexpr int DacSize = DacEntries * 3;  // bytes: red, green, blue of each entry

// A DAC level, 0-63, as an 8-bit intensity: 63 becomes 255.
inline uint8_t PcDacLevelTo8Bit(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

// Entry `entry` of a DAC (DacSize levels) as an 8-bit colour, as every picture of the screen
// shows it.
struct PcRgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
inline PcRgb PcDacRgb(const uint8_t* dac, int entry) {
  const uint8_t* levels = dac + 3 * entry;
  return {PcDacLevelTo8Bit(levels[0]), PcDacLevelTo8Bit(levels[1]), PcDacLevelTo8Bit(levels[2])};
}
