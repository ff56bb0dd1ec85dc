// The console's thread calls the handler; the console never shows a ^C itself.
#include <windows.h>

#include "pc/host/interrupt.h"

namespace {

PcInterruptHandler interruptHandler = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interruptHandler(false);
  return TRUE;
}

}  // namespace

void PcCatchInterrupt(PcInterruptHandler handler) {
  interruptHandler = handler;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
