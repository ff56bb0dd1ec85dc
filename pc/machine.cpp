// The machine's start-up: each device in turn, then the handlers of the way out, which PcExit
// runs in reverse order: the capture and the back end first, the terminal last.
#include "pc/machine.h"

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/exit.h"
#include "pc/exit_signals.h"
#include "pc/files.h"
#include "pc/host/float_traps.h"
#include "pc/host/interrupt.h"
#include "pc/host/standard_streams.h"
#include "pc/host/terminal.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/text_screen.h"
#include "pc/vga.h"
#include "pc/video.h"

namespace {

void OnInterrupt(bool echoed) {
  if (echoed) {
    PcPushEchoedBreak();
  } else {
    PcPushKey(BreakKey);
  }
}

}  // namespace

// A killed program only puts the terminal back: the window goes with the process (the display
// server closes it), and no capture is written for a killed run.
void PcStart(int argc, char** argv) {
  PcKeepStandardStreamsOpen();
  PcInstallFloatTraps(PcReportFloatFault, PcEndBySignal);
  PcTextClear();  // the screen as the BIOS leaves it at power-on
  PcAtExit(PcTerminalPutBack, PcExitSafety::SignalSafe);
  PcCatchInterrupt(OnInterrupt);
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
