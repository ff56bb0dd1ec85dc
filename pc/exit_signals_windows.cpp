// What ends the program from outside on Windows: the console's last events, on its own thread,
// and a fault that nothing handles. Each puts back what the signal-safe handlers put back; then
// the system ends the process as it would have.
#include <windows.h>

#include <csignal>

#include "pc/exit.h"
#include "pc/exit_signals.h"

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    PcExitForSignal();
  }
  return FALSE;
}

LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS*) {
  PcExitForSignal();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// The C library's signals are Windows's few (SIGINT, SIGTERM, SIGABRT and the like).
void PcEndBySignal(int signal) {
  PcExitForSignal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void PcExitOnSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  SetUnhandledExceptionFilter(OnUnhandledFault);
}
