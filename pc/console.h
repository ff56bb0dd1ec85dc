// Text console of the emulated PC, as DOS has it: text out, and the key-pressed test and read-key
// operation on the keyboard. Text goes to the PC's text screen, as the BIOS's teletype writes it,
// and to standard output. The program's own texts are code page 437; on a terminal whose locale
// is UTF-8 they are shown as the matching Unicode characters, elsewhere written as they are.
// Host text (the command-line argument) is taken into code page 437 first, as the PC would have
// had it, and then goes out as the program's own: each letter of the host's encoding that code
// page 437 has as that letter, one it lacks (or a byte that is no character) as "?"; its control
// characters in caret notation on a terminal and on the text screen, and to a pipe or file as
// they are (pc/host/host_text.h). A pending Ctrl-Break is acted on at every write, key test and key
// read: the waiting keys are discarded, "^C" and a line end written, and the program ends with exit
// code 255.
#pragma once

#include <cstdint>
#include <string_view>

void PcWrite(std::string_view cp437);
void PcWriteLn(std::string_view cp437 = {});  // the text, then CR LF
void PcWriteHost(std::string_view bytes);
void PcWriteInt(int32_t value);  // decimal, no blanks
// The text screen is cleared, and a terminal that can be (its TERM is known and not dumb); a pipe
// or file gets nothing.
void PcClearScreen();

// True when a key is waiting; the key is not taken.
bool PcKeyPressed();

// Takes the next key, waiting for one if none is there.
uint8_t PcReadKey();

// Start-up: whether standard output is a terminal, whether its locale is UTF-8, and how it is
// cleared.
void PcConsoleStart();
bool PcConsoleToTerminal();

// Acts on a pending Ctrl-Break, as every console call does: for the other DOS calls that check
// for it (reading a file).
void PcConsoleCheckBreak();

// Ctrl-Break acted on at once, from the handler of SIGINT, while the program waits on something
// that may never answer: "^C" and a line end written (the line end alone when the terminal has
// shown the ^C), then the signal-safe way out with exit code 255. Safe in a signal handler.
[[noreturn]] void PcConsoleBreakNow(bool echoed);

// Writes code-page-437 text as the console shows it, without looking for a Ctrl-Break: for the
// reports that end the program.
void PcConsoleOut(std::string_view cp437);

// Standard output taken for a pipe and the C library's "C" locale, as at power-on.
void PcConsoleReset();
