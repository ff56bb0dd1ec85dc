// Code page 437, the character set of the PC's text screen, as Unicode.
#pragma once

#include <string>
#include <string_view>

// The Unicode character shown for a code-page-437 byte; 00h-7Fh are ASCII.
char32_t Cp437ToUnicode(unsigned char byte);

// The bytes as UTF-8 text, one character for each byte.
std::string Cp437ToUtf8(std::string_view cp437);
