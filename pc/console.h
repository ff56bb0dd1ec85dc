// Text console of the emulated PC, as DOS has it: text out, and the key-pressed test and read-key
// operation on the keyboard. The program's own texts are code page 437; on a terminal whose
// locale is UTF-8 they are shown as the matching Unicode characters, elsewhere written as they
// are. Host text (the command-line argument) is written with its bytes unchanged. A pending
// Ctrl-Break is acted on at every write, key test and key read: the waiting keys are discarded,
// "^C" and a line end written, and the program ends with exit code 255.
#pragma once

#include <cstdint>
#include <string_view>

void PcWrite(std::string_view cp437);
void PcWriteLn(std::string_view cp437 = {});  // the text, then CR LF
void PcWriteHost(std::string_view bytes);
void PcWriteInt(int32_t value);  // decimal, no blanks
void PcClearScreen();            // a terminal is cleared; a pipe or file gets nothing

// True when a key is waiting; the key is not taken.
bool PcKeyPressed();

// Takes the next key, waiting for one if none is there.
uint8_t PcReadKey();

// Start-up: whether standard output is a terminal and whether its locale is UTF-8.
void PcConsoleStart();

// Writes code-page-437 text as the console shows it, without looking for a Ctrl-Break: for the
// reports that end the program.
void PcConsoleOut(std::string_view cp437);

// Standard output taken for a pipe and the C library's "C" locale, as at power-on.
void PcConsoleReset();
