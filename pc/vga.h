// The VGA adapter's ports: DAC write index 3C8h, DAC data 3C9h (red, green, blue, 6 bits each,
// then the index advances), input status 3DAh (bit 3 = vertical retrace, from the clock).
#pragma once

#include <cstdint>

inline constexpr uint16_t PortDacWriteIndex = 0x3C8;
inline constexpr uint16_t PortDacData = 0x3C9;
inline constexpr uint16_t PortInputStatus = 0x3DA;
inline constexpr uint8_t StatusRetrace = 0x08;

// A display frame of the 640x480 dot clock at 70 Hz: 449 lines of 800 dots.
inline constexpr uint64_t FrameDots = 449 * 800;

void PcOutPort(uint16_t port, uint8_t value);
uint8_t PcInPort(uint16_t port);

// The 256 DAC entries as red, green, blue levels 0-63.
const uint8_t* PcDacEntries();

// Whoever shows the screen: told when a retrace begins (before the read that finds it returns)
// and when a byte has been written into the DAC. The video glue installs it; none at power-on.
struct PcVgaSink {
  void (*retrace)();
  void (*dacWritten)();
};
void PcVgaSetSink(const PcVgaSink& sink);

// Every DAC entry black, the index at 0 and no sink, as at power-on.
void PcVgaReset();
