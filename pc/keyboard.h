// Keyboard of the emulated PC: one FIFO of BIOS-style keys, what fills it (the back end and
// standard input) and the Ctrl-Break flag, which it alone owns. A key with a character code is
// that code; a key without one is 0 followed, on the next read, by its extended code. The
// console reads the keys and acts on Ctrl-Break.
#pragma once

#include <cstdint>

#include "pc/keycodes.h"

// Start-up: standard input is typed ahead when headless and not a terminal, polled otherwise.
void PcKeyboardStart(bool headless);

// Called each time the keyboard looks for keys, before it reads standard input: the video glue
// installs the back end's event poll here. None at power-on.
using PcKeyboardPump = void (*)();
void PcKeyboardSetPump(PcKeyboardPump pump);

// The one way keys come in, from standard input, the window and the page: a key is kept when
// there is room for it, a Ctrl-Break always is (and that is safe in a signal handler), None is
// nothing.
void PcPushKey(PcKey key);
// Ctrl+C that the terminal's own line discipline has already echoed as ^C; safe in a signal
// handler.
void PcPushEchoedBreak();

// Called with each byte a read takes, for a back end that tells what the program took (the
// browser's page, which says what a key did). None at power-on.
using PcKeyboardReadWatch = void (*)(uint8_t byte);
void PcKeyboardWatchReads(PcKeyboardReadWatch watch);

// Brings in the keys that have come, waiting up to `timeoutMs` for one when none is waiting.
void PcKeyboardGather(int timeoutMs);

// True when a key is waiting: also for ever once typed-ahead input has ended or the terminal has
// hung up, as an Esc.
bool PcKeyboardHasKey();
// Reads the next byte; only when a key is waiting.
uint8_t PcKeyboardRead();

// True, once, when a Ctrl-Break has come: the waiting keys and what the terminal holds unread
// are then discarded.
bool PcKeyboardConsumeBreak();
// Whether the terminal echoed the last Ctrl-Break taken.
bool PcKeyboardBreakEchoed();

// Drops the waiting keys.
void PcKeyboardDiscard();

// Empty, no source, no pump, no watch and no break, as at power-on.
void PcKeyboardReset();
