/*
 * Runs the demo from a loaded mesh to the program's exit. RunDemoToTheEnd starts the scene, lets
 * RunAnimation draw and poll keys until Esc, then restores text mode before it releases memory and
 * prints. In the sorted edition the loop leaves its results in FrameCount and TickCount, which
 * outlive the scene and feed the report.
 */
#include "shell/demo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx13/display.h"
#include "math3d/reals.h"
#include "mesh/drawing.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/exit.h"
#include "pc/host/trap_guard.h"
#include "pc/keycodes.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/edition.h"
#include "shell/light.h"
#include "shell/scene.h"

namespace {

// 18.2, the BIOS timer's rate in ticks per second, as the extended value nearest to it.
constexpr Extended TimerRate = ExtendedConstant(0x919999999999999Au, 59);

// Rounds the exact decimal expansion of a non-negative value to two decimals, halves away
// from zero. The expansion is exact, so 0.125 becomes 0.13 and 33.124 stays 33.12.
RateText RoundToHundredths(Extended value) {
  char digits[96];
  RateText rate{};
  PcTrapGuard guard;
  std::snprintf(digits, sizeof digits, "%.40Lf", static_cast<long double>(value));
  const char* point = std::strchr(digits, '.');
  // Counting in whole hundredths lets a carry pass into the units by itself: 9.997 gives 999 + 1 =
  // 1000, printed as 10.00.
  const long long hundredths = std::strtoll(digits, nullptr, 10) * 100 + (point[1] - '0') * 10 +
                               (point[2] - '0') + (point[3] >= '5');
  std::snprintf(rate.text, sizeof rate.text, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return rate;
}

}  // namespace

void RunAnimation(Scene& scene) {
  SetGraphicsMode();
  SetPalette(Palette);

  uint8_t lastKey = KeySpace;
#if EDITION_SORTED
  FrameCount = 0;
  TickCount = static_cast<int32_t>(PcBiosTickCount());
#endif

  while (lastKey != KeyEsc) {
    ShowSceneFrame(scene, Retrace::Wait);
#if EDITION_SORTED
    ++FrameCount;
#endif
    // At most one key is taken per frame, and only when one is waiting, so the animation does not
    // stop for the keyboard.
    if (PcKeyPressed()) {
      lastKey = PcReadKey();
      HandleKey(lastKey);
    }
  }

#if EDITION_SORTED
  // Until here TickCount holds the starting reading; now it becomes the difference. A run past
  // midnight comes out negative, as 200 - 1500000 = -1499800, which RunTicks corrects.
  TickCount = static_cast<int32_t>(PcBiosTickCount() - static_cast<uint32_t>(TickCount));
#endif
}

RateText FormatFrameRate(int32_t frames, int32_t ticks) {
  // Converting frames first keeps the product out of 32-bit integers; 600 frames in 182 ticks (10
  // seconds) give 60.00.
  return RoundToHundredths(static_cast<Extended>(frames) * TimerRate / ticks);
}

int32_t RunTicks(int32_t difference) {
  return difference < 0 ? difference + TicksPerDay : difference;
}

void WriteFrameRate(int32_t frames, int32_t ticks) {
  if (ticks == 0) {
    PcWriteLn(
        "No se pudo medir la velocidad: la demostraci\xA2n dur\xA2 menos de un tic del reloj.");
  } else {
    PcWrite("Velocidad alcanzada: ");
    PcWrite(FormatFrameRate(frames, ticks).text);
    PcWriteLn(" cuadros por segundo");
  }
  PcWriteLn();
}

void RunDemoToTheEnd() {
  Scene scene{};
  StartScene(scene, DrawWireframeMode);
  RunAnimation(scene);
  SetTextMode();
  EndScene(scene);
  UnloadScene();
#if EDITION_SORTED
  WriteFrameRate(FrameCount, RunTicks(TickCount));
#endif
  PcExit(0);
}
