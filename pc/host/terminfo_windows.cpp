// Windows has no terminfo database: a console that takes control sequences (Windows 10 on, where
// pc/host/terminal_windows.cpp turns them on) is cleared as an xterm is; another is not cleared.
#include <windows.h>

#include "pc/host/terminfo.h"

namespace {

// Whether the console takes control sequences: tried, and the mode put back as it was.
bool TakesControlSequences(HANDLE console) {
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  const bool takes = SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  SetConsoleMode(console, mode);
  return takes;
}

}  // namespace

std::string PcTerminalClearSequence(const char*) {
  return TakesControlSequences(GetStdHandle(STD_OUTPUT_HANDLE)) ? "\x1B[H\x1B[2J" : "";
}
