// The VGA ports the programs use: the DAC's write side and the vertical retrace bit of the input
// status register, whose timing is that of the 640x480 dot clock at 70 Hz (449 lines of 800 dots).
#include "pc/vga.h"

#include <cstring>

#include "pc/clock.h"
#include "pc/screen.h"

namespace {

constexpr uint64_t RetraceDots = 1600;  // two lines
constexpr uint8_t DacLevelMask = 0x3F;  // the converters take 6 bits; the top two are ignored
constexpr uint8_t FloatingBus = 0xFF;   // what a read of a port nobody answers returns

uint8_t dac[DacSize];
uint8_t dacIndex = 0;      // entry the next data byte goes to; wraps from 255 to 0
uint8_t dacComponent = 0;  // 0 red, 1 green, 2 blue

void Nothing() {}
constexpr PcVgaSink NoSink = {Nothing, Nothing};
PcVgaSink sink = NoSink;

void WriteDacData(uint8_t value) {
  dac[dacIndex * 3 + dacComponent] = value & DacLevelMask;
  sink.dacWritten();
  if (++dacComponent < 3) return;
  dacComponent = 0;
  ++dacIndex;
}

// Retrace n (n >= 1) covers [n * FrameDots, n * FrameDots + RetraceDots). A read inside one
// shows the screen and moves time to its end; a read outside moves time to the next one's start,
// so a polling loop passes every retrace exactly once.
uint8_t ReadInputStatus() {
  const uint64_t time = PcClockNow();
  const uint64_t frame = time / FrameDots;
  const uint64_t retraceEnd = frame * FrameDots + RetraceDots;
  if (frame >= 1 && time < retraceEnd) {
    sink.retrace();
    PcClockAdvanceTo(retraceEnd);
    return StatusRetrace;
  }
  PcClockAdvanceTo((frame + 1) * FrameDots);
  return 0;
}

}  // namespace

void PcOutPort(uint16_t port, uint8_t value) {
  if (port == PortDacWriteIndex) {
    dacIndex = value;
    dacComponent = 0;
  } else if (port == PortDacData) {
    WriteDacData(value);
  }
}

uint8_t PcInPort(uint16_t port) {
  return port == PortInputStatus ? ReadInputStatus() : FloatingBus;
}

const uint8_t* PcDacEntries() {
  return dac;
}

void PcVgaSetSink(const PcVgaSink& newSink) {
  sink = {newSink.retrace != nullptr ? newSink.retrace : Nothing,
          newSink.dacWritten != nullptr ? newSink.dacWritten : Nothing};
}

void PcVgaReset() {
  std::memset(dac, 0, sizeof dac);
  dacIndex = 0;
  dacComponent = 0;
  sink = NoSink;
}
