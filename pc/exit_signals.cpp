// The signals that end the program on Linux.
#include "pc/exit_signals.h"

#include <csignal>

#include "pc/exit.h"
#include "pc/host/ending_signals.h"

void PcEndBySignal(int signal) {
  PcExitForSignal();
  HostEndBySignal(signal);
}

// SIGINT and SIGFPE are the PC's own: Ctrl-Break and the floating-point traps.
void PcExitOnSignals() {
  HostCatchEndingSignals(PcEndBySignal, {SIGINT, SIGFPE});
}
