// How the parts of the emulated PC meet, for the machine's start-up and its ways out; the demo
// does not use these.
#pragma once

#include <string_view>

// The console: whether standard output is a terminal and whether its locale is UTF-8.
void PcConsoleStart();

// Writes code-page-437 text as the console shows it, without looking for a Ctrl-Break: for the
// reports that end the program.
void PcConsoleOut(std::string_view cp437);

// The keyboard's source on standard input: typed ahead when headless and not a terminal,
// polled otherwise.
void PcKeyboardStart(bool headless);

// Ends the program if a Ctrl-Break is pending: waiting keys discarded, "^C" written, exit 255.
void PcCheckBreak();
