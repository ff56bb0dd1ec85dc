// The one way out of the emulated PC. What must be put right before the program ends (the
// terminal, the window, a screen capture) is registered once at start-up; PcExit runs it once,
// the last registered first, whatever path leads there: the program's end, a run-time error,
// Ctrl-Break, a window that is lost. A signal that ends the program runs only the handlers that
// are safe inside a signal handler. Includes nothing else of the PC, so every part may use it.
#pragma once

using PcExitHandler = void (*)();

enum class PcExitSafety {
  Ordinary,    // runs on PcExit only
  SignalSafe,  // only async-signal-safe calls: runs for an ending signal too
};

void PcAtExit(PcExitHandler handler, PcExitSafety safety = PcExitSafety::Ordinary);

// Runs the handlers not yet run and ends the process with `code`. A handler that itself calls
// PcExit leaves the rest to that call.
[[noreturn]] void PcExit(int code);

// The code the program is ending with, for the exit handlers: 0 before PcExit.
int PcExitCode();

// Ends the program as PcExit does, its handlers run, and starts it again in its place, the same
// executable under the name `name`, with `argument` as its one argument. Where that cannot be
// done it says why on standard error and ends with exit code 1.
[[noreturn]] void PcRestartWith(const char* name, const char* argument);

// Runs the signal-safe handlers not yet run and forgets the rest: what an ending signal (or, on
// Windows, the console's closing or an unhandled fault) does before the process ends.
void PcExitForSignal();

// Runs the signal-safe handlers and ends the process with `code`, from inside a signal handler:
// for a wait on something that may never answer, which only a signal ends.
[[noreturn]] void PcExitFromSignalHandler(int code);

// Forgets every handler, as at power-on.
void PcExitReset();
