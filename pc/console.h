// Text console of the emulated PC. The program's own texts are code page 437; on a terminal
// whose locale is UTF-8 they are shown as the matching Unicode characters, elsewhere written
// as they are. Host text (the command-line argument) is written with its bytes unchanged.
// A pending Ctrl-Break is acted on at every write.
#pragma once

#include <cstdint>
#include <string_view>

void PcWrite(std::string_view cp437);
void PcWriteLn(std::string_view cp437 = {});  // the text, then CR LF
void PcWriteHost(std::string_view bytes);
void PcWriteInt(int32_t value);  // decimal, no blanks
void PcClearScreen();            // a terminal is cleared; a pipe or file gets nothing
