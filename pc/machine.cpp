// The machine's start-up: each device in turn, then the handlers of the way out, which PcExit
// runs in reverse order: the capture and the back end first, the terminal last.
#include "pc/machine.h"

#include <csignal>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/exit.h"
#include "pc/files.h"
#include "pc/host/float_traps.h"
#include "pc/host/standard_streams.h"
#include "pc/host/terminal.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/text_screen.h"
#include "pc/vga.h"
#include "pc/video.h"

namespace {

// Ctrl+C while the terminal is not raw (the kernel sends it from the terminal), or SIGINT sent
// by a program. No SA_RESTART: a read waiting for a key returns, and the break is acted on at
// once.
void OnInterrupt(int, siginfo_t* info, void*) {
  if (PcTerminalEchoedInterrupt(info->si_code)) {
    PcPushEchoedBreak();
  } else {
    PcPushKey(BreakKey);
  }
}

void CatchInterrupt() {
  struct sigaction interrupt = {};
  interrupt.sa_sigaction = OnInterrupt;
  interrupt.sa_flags = SA_SIGINFO;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
}

}  // namespace

// A killed program only puts the terminal back: the window goes with the process (the display
// server closes it), and no capture is written for a killed run.
void PcStart(int argc, char** argv) {
  PcKeepStandardStreamsOpen();
  PcInstallFloatTraps(PcReportFloatFault, PcEndBySignal);
  PcTextClear();  // the screen as the BIOS leaves it at power-on
  PcAtExit(PcTerminalRestore, PcExitSafety::SignalSafe);
  CatchInterrupt();
  PcExitOnSignals();
  PcFilesStart(argc, argv);
  PcConsoleStart();
  PcKeyboardStart(PcVideoChosen() == PcVideoSetting::Headless);
  PcVideoStart();
  PcAtExit(PcVideoStop);
}

void PcReset() {
  PcExitReset();
  PcErrorsReset();
  PcVideoReset();
  PcKeyboardReset();
  PcTerminalReset();
  PcConsoleReset();
  PcBiosReset();
  PcVgaReset();
  PcClockReset();
  PcMemoryReset();
  PcTextClear();
}
