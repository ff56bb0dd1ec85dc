// The host terminal on standard input: raw mode while the program reads keys, put back as it was
// found on every way out and before a stop, taken again after it. Its keys' bytes are decoded
// by pc/host/terminal_keys.h.
#pragma once

// Notes whether standard input is a terminal and, if so, the settings to return to. From then
// on a stop (SIGTSTP: Ctrl+Z while the terminal is not raw, or kill; SIGTTIN and SIGTTOU, from
// the background) puts the terminal back before the process stops, and the continue (SIGCONT)
// has raw mode taken again, if it was in use, at the next read of keys; nothing else of the
// screen changes.
void PcTerminalStart();
bool PcTerminalAttached();

// No echo, no line editing, no signals from the keyboard (Ctrl+C arrives as byte 3), CR kept.
void PcTerminalRaw();

// Whether a SIGINT with the code `siCode` is a Ctrl+C typed on the terminal while it was not raw
// (the kernel's, SI_KERNEL) that the terminal, as found, has shown as ^C itself (ECHO and
// ECHOCTL); safe inside a signal handler.
bool PcTerminalEchoedInterrupt(int siCode);

// The settings found at start-up; safe inside a signal handler.
void PcTerminalRestore();

// Everything as found at start-up, for the way out: the settings, and on Windows the console's
// code page; safe inside a signal handler.
void PcTerminalPutBack();

// Drops what has been typed and not yet read.
void PcTerminalDiscardInput();

// Puts the terminal back and forgets it, and the stop and continue signals act as by default,
// as at power-on.
void PcTerminalReset();
