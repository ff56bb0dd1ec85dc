// The host's locale for characters, which host text (the command line, a library's messages)
// is encoded in: on Linux the user's LC_CTYPE, decoded by the C library; on Windows always
// UTF-8, the form the programs take their wide command line in (pc/host/host_files.h).
#pragma once

#include <cwchar>
#include <string_view>

// Takes the user's locale for characters; PcHostLocaleReset goes back to "C", as at power-on.
void PcHostLocaleStart();
void PcHostLocaleReset();

// Whether host text is UTF-8.
bool PcHostLocaleIsUtf8();

// The character at the start of `bytes` into `c`, with the number of bytes it takes (1 for a
// NUL); (size_t)-1 where they begin no character, or only part of one.
size_t PcHostDecodeCharacter(std::string_view bytes, std::mbstate_t& state, char32_t& c);
