// The BIOS services the programs call: set video mode and the timer tick count.
#include "pc/bios.h"

#include <cstring>
#include <ctime>

#include "pc/clock.h"
#include "pc/host/trap_guard.h"
#include "pc/memory.h"
#include "pc/screen.h"
#include "pc/text_screen.h"
#include "pc/vga.h"

namespace {

constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t TickCountOffset = 0x006C;
constexpr uint64_t NanosPerSecond = 1000000000;
constexpr int SecondsPerHour = 3600;
constexpr int SecondsPerMinute = 60;
constexpr uint64_t SecondsPerDay = 86400;
constexpr uint64_t DotsPerDay = SecondsPerDay * DotsPerSecond;

uint8_t videoMode = VideoModeText;

void NoSink(uint8_t, uint8_t) {}
PcVideoModeSink modeSink = NoSink;

// A graphics mode clears its 64000 bytes and, in this BIOS, sets every DAC entry black.
void ClearGraphics() {
  std::memset(PcPointer(ScreenSegment, 0), 0, SurfaceSize);
  PcOutPort(PortDacWriteIndex, 0);
  for (int i = 0; i < DacSize; ++i) PcOutPort(PortDacData, 0);
}

// The time of day at the machine's dot 0, in dots, once the real clock has been read.
bool dayOriginKnown = false;
uint64_t dayOriginDots = 0;

// The time since local midnight, in dots.
uint64_t TimeOfDayDots() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  {
    PcTrapGuard guard;
    localtime_r(&ts.tv_sec, &local);
  }
  const int seconds =
      local.tm_hour * SecondsPerHour + local.tm_min * SecondsPerMinute + local.tm_sec;
  return static_cast<uint64_t>(seconds) * DotsPerSecond +
         static_cast<uint64_t>(ts.tv_nsec) * DotsPerSecond / NanosPerSecond;
}

// The count the BIOS timer holds on the real clock: ticks since local midnight. The time of day
// is read once; from then on the count follows the machine's own clock, so that whatever stops
// or pushes on that clock (a hidden page in the browser, a program that falls behind) moves the
// count with it and a program timing itself by the ticks sees its own frames' time.
uint32_t TimeOfDayTicks() {
  const uint64_t now = PcClockNow();
  if (!dayOriginKnown) {
    dayOriginDots = (TimeOfDayDots() + DotsPerDay - now % DotsPerDay) % DotsPerDay;
    dayOriginKnown = true;
  }
  return static_cast<uint32_t>(PcTimerTicks(dayOriginDots + now, DotsPerSecond) % TicksPerDay);
}

}  // namespace

void PcBiosSetVideoMode(uint8_t mode) {
  const uint8_t oldMode = videoMode;
  if (mode == VideoModeText) {
    PcTextClear();
  } else {
    ClearGraphics();
  }
  videoMode = mode;
  modeSink(oldMode, mode);
}

uint8_t PcBiosVideoMode() {
  return videoMode;
}

void PcBiosSetModeSink(PcVideoModeSink sink) {
  modeSink = sink != nullptr ? sink : NoSink;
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

void PcBiosReset() {
  videoMode = VideoModeText;
  modeSink = NoSink;
  dayOriginKnown = false;
}
