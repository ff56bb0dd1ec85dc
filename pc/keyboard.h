// Keyboard of the emulated PC: one FIFO of BIOS-style keys. A key with a character code is that
// code; a key without one is 0 followed, on the next read, by its extended code. A pending
// Ctrl-Break is acted on at every key test and read.
#pragma once

#include <cstdint>

// True when a key is waiting; the key is not taken.
bool PcKeyPressed();

// Takes the next key, waiting for one if none is there.
uint8_t PcReadKey();

// For the back ends: a key with a character code, a key with only an extended code, Ctrl-Break.
void PcPushKey(uint8_t code);
void PcPushExtendedKey(uint8_t extendedCode);
void PcPushBreak();
