// The console on Windows. Standard input, output and error are put in binary mode, so that the
// C library turns no byte into another. Where standard input is a console, raw mode reads key
// presses one by one, with no echo, no line editing and Ctrl+C as a key. Where standard output
// is a console, it shows UTF-8 (the console's code page) and takes control sequences where it
// can (for clearing it, pc/host/terminfo_windows.cpp); both are put back on the way out. Windows
// has no stops: the settings are put back only at the end.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>

#include "pc/host/terminal.h"

namespace {

constexpr DWORD CookedInput = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

bool attached = false;
DWORD foundInputMode = 0;
volatile sig_atomic_t raw = 0;

bool outputAttached = false;
bool outputChanged = false;
DWORD foundOutputMode = 0;
UINT foundCodePage = 0;

HANDLE Input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

HANDLE Output() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

void RestoreOutput() {
  if (!outputChanged) return;
  SetConsoleMode(Output(), foundOutputMode);
  SetConsoleOutputCP(foundCodePage);
  outputChanged = false;
}

void TakeOutput() {
  outputAttached = GetConsoleMode(Output(), &foundOutputMode) != 0;
  if (!outputAttached || outputChanged) return;
  foundCodePage = GetConsoleOutputCP();
  outputChanged = true;
  SetConsoleOutputCP(CP_UTF8);
  const DWORD processed = foundOutputMode | ENABLE_PROCESSED_OUTPUT;
  if (!SetConsoleMode(Output(), processed | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    SetConsoleMode(Output(), processed);
  }
}

}  // namespace

void PcTerminalStart() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  attached = GetConsoleMode(Input(), &foundInputMode) != 0;
  TakeOutput();
}

bool PcTerminalAttached() {
  return attached;
}

void PcTerminalRaw() {
  if (!attached || raw) return;
  raw = 1;
  if (!SetConsoleMode(Input(), (foundInputMode & ~CookedInput) | ENABLE_WINDOW_INPUT)) raw = 0;
}

// The console never shows a ^C itself, and has no signals.
bool PcTerminalEchoedInterrupt(int) {
  return false;
}

void PcTerminalRestore() {
  if (!raw) return;
  SetConsoleMode(Input(), foundInputMode);
  raw = 0;
}

void PcTerminalPutBack() {
  PcTerminalRestore();
  RestoreOutput();
}

void PcTerminalDiscardInput() {
  if (attached) FlushConsoleInputBuffer(Input());
}

void PcTerminalReset() {
  PcTerminalPutBack();
  attached = false;
}
