// The emulated machine's own cost per frame: what the animation loop asks of it besides the
// demo's drawing and math, headless as a scripted run. Each frame waits for the retrace (the
// status port moving the clock, the back end shown the screen, the capture asked whether it
// wants the picture), copies the frame buffer to A000h, and tests for a key and reads it, one
// typed ahead on standard input every frame.
//
// The machine is started in this process once, as the program starts it, with /dev/zero as its
// standard input: typed-ahead keys that never end (0, then extended code 0, a key doing nothing),
// so that no run, however long, meets the end of the input. Once started, the machine's
// floating-point traps stay unmasked, so this benchmark is registered after every other.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "bench/benchmarks.h"
#include "bench/scene.h"
#include "gfx13/display.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "shell/light.h"

namespace {

// False when the endless keys cannot be put on standard input.
bool StartMachine() {
  const int keys = open("/dev/zero", O_RDONLY);
  if (keys < 0 || dup2(keys, STDIN_FILENO) < 0) return false;
  close(keys);
  setenv("PC_VIDEO", "headless", 1);
  unsetenv("PC_CAPTURE");
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  PcStart(1, argv);
  SetGraphicsMode();
  SetPalette(Palette);
  return true;
}

void MachineFrame(benchmark::State& state) {
  const Scene& scene = PrepareScene(CapacityTorus);
  static const bool started = StartMachine();
  if (!started) {
    state.SkipWithError("cannot read /dev/zero as standard input");
    return;
  }
  for (auto _ : state) {
    WaitRetrace();
    CopyToScreen(scene.surface, ScreenSegment);
    if (PcKeyPressed()) benchmark::DoNotOptimize(PcReadKey());
  }
}

}  // namespace

void RegisterMachineBenchmark() {
  benchmark::RegisterBenchmark(MachineName, MachineFrame);
}
