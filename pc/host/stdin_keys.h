// The readers of the host's standard input, which bring its keys to the keyboard as PC keys.
//
// A pipe or file holds the key stream: one byte a key; a byte 0 followed by the extended code for
// a key without a character code; byte 3 is Ctrl-Break. A terminal's bytes are decoded
// (pc/host/terminal_keys.h).
//
// Headless with standard input a pipe or file, the input is typed ahead: it is read one key at
// a time, only when the keyboard is waiting for one, so a scripted run never depends on timing.
// A terminal, or a pipe beside the window, is polled instead: what has arrived is taken. Neither
// takes more than the keyboard has room for, so what it cannot hold yet waits in the input.
#pragma once

#include "pc/keycodes.h"

// What a reader hands its keys to: the keyboard.
struct PcKeyIntake {
  int (*room)();            // the bytes the keyboard can still hold (an extended key takes two)
  bool (*waiting)();        // no key and no Ctrl-Break has come yet
  void (*push)(PcKey key);  // one key
};

// Typed-ahead input: bytes, waiting for each, until a key has come or the input has ended.
void PcReadTypedAhead(const PcKeyIntake& intake);

// A terminal, in raw mode: what has come within `timeoutMs`, its keys' sequences decoded.
void PcReadTerminal(int timeoutMs, const PcKeyIntake& intake);

// A pipe beside the window: what has come within `timeoutMs`, byte for byte.
void PcReadPolled(int timeoutMs, const PcKeyIntake& intake);

// True once standard input has ended: a pipe's, a FIFO's or a file's end, a terminal that hung up,
// a failure.
bool PcStdinEnded();

// Nothing held and the input not ended, as at power-on.
void PcStdinReset();
