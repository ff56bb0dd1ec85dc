// The BIOS services the programs call: set video mode and the timer tick count.
#include "pc/bios.h"

#include <cstring>
#include <ctime>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "pc/video.h"

namespace {

constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t TickCountOffset = 0x006C;
constexpr uint32_t TicksPerDay = 1573040;  // where the BIOS turns the count back to 0 at midnight
constexpr uint64_t NanosPerSecond = 1000000000;
constexpr int SecondsPerHour = 3600;
constexpr int SecondsPerMinute = 60;

uint8_t videoMode = VideoModeText;

// Setting a mode clears its screen: the text console, or the 64000 bytes of mode 13h and, in
// this BIOS, every DAC entry black.
void ClearScreen(uint8_t mode) {
  if (mode == VideoModeText) {
    PcClearScreen();
    return;
  }
  std::memset(PcPointer(0xA000, 0), 0, PcScreenBytes);
  PcOutPort(PortDacWriteIndex, 0);
  for (int i = 0; i < PcDacBytes; ++i) PcOutPort(PortDacData, 0);
}

// The count the BIOS timer would hold now: ticks since local midnight.
uint32_t TimeOfDayTicks() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  {
    PcHostCode host;
    localtime_r(&ts.tv_sec, &local);
  }
  const int seconds =
      local.tm_hour * SecondsPerHour + local.tm_min * SecondsPerMinute + local.tm_sec;
  const uint64_t nanos =
      static_cast<uint64_t>(seconds) * NanosPerSecond + static_cast<uint64_t>(ts.tv_nsec);
  return static_cast<uint32_t>(PcTimerTicks(nanos, NanosPerSecond) % TicksPerDay);
}

}  // namespace

void PcBiosSetVideoMode(uint8_t mode) {
  const uint8_t oldMode = videoMode;
  ClearScreen(mode);
  videoMode = mode;
  PcVideoModeChanged(oldMode, mode);
}

uint8_t PcBiosVideoMode() {
  return videoMode;
}

// On the virtual clock the count runs from 0 at power-on; on the real clock it is the time of day,
// as the BIOS keeps it.
uint32_t PcBiosTickCount() {
  uint8_t* count = PcPointer(BiosDataSegment, TickCountOffset);
  const uint32_t now = PcClockIsRealTime() ? TimeOfDayTicks() : PcClockTicks();
  std::memcpy(count, &now, sizeof now);
  uint32_t value = 0;
  std::memcpy(&value, count, sizeof value);
  return value;
}
