// What ends the program from outside, on each host (exit_signals.cpp, exit_signals_windows.cpp):
// the signal-safe exit handlers (pc/exit.h) run first.
#pragma once

// From then on every signal whose default is to end the process (SIGTERM, SIGHUP, SIGPIPE,
// SIGXFSZ, SIGUSR1, the real-time signals, the faults SIGSEGV, SIGBUS and SIGILL, ...) runs the
// signal-safe handlers and then ends the program by the same signal, its default action; SIGINT
// and SIGFPE, which the PC handles itself, are left alone (a SIGFPE that is no fault of the
// program's arithmetic comes to PcEndBySignal from the floating-point traps). A signal the
// program was started with ignored (as nohup does with SIGHUP) stays ignored. On Windows the
// same for the console's closing, the user's logging off, the system's shutting down, and a
// fault that nothing handles.
void PcExitOnSignals();

// What an ending signal does, from inside a signal handler: runs the signal-safe handlers, then
// ends the process by `signal`, so that the shell sees the status it would have seen.
void PcEndBySignal(int signal);
