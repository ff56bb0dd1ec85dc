// The VGA adapter's ports: DAC write index 3C8h, DAC data 3C9h (red, green, blue, 6 bits each,
// then the index advances), input status 3DAh (bit 3 = vertical retrace, from the clock).
#pragma once

#include <cstdint>

// Mode 13h: 320x200 pixels of one byte at A0000h, shown through 256 DAC entries.
inline constexpr int PcScreenWidth = 320;
inline constexpr int PcScreenHeight = 200;
inline constexpr int PcScreenBytes = PcScreenWidth * PcScreenHeight;
inline constexpr int PcDacBytes = 256 * 3;

inline constexpr uint16_t PortDacWriteIndex = 0x3C8;
inline constexpr uint16_t PortDacData = 0x3C9;
inline constexpr uint16_t PortInputStatus = 0x3DA;
inline constexpr uint8_t StatusRetrace = 0x08;

void PcOutPort(uint16_t port, uint8_t value);
uint8_t PcInPort(uint16_t port);

// The 256 DAC entries as red, green, blue levels 0-63.
const uint8_t* PcDacEntries();

// A DAC level, 0-63, as an 8-bit intensity: 63 becomes 255.
inline uint8_t PcDacLevelTo8Bit(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}
