// Code page 437, the character set of the PC's text screen, as Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character shown for a code-page-437 byte; 00h-7Fh are ASCII.
char32_t Cp437ToUnicode(unsigned char byte);

// The character that the text screen draws for a byte in video memory: as Cp437ToUnicode, but
// 01h-1Fh and 7Fh, which a console acts on as controls, are the symbols the PC shows for them
// there (smileys, card suits, arrows, ...); 00h is a blank.
char32_t Cp437GlyphUnicode(unsigned char byte);

// The code-page-437 byte of a printable character, or 0 when there is none.
uint8_t Cp437FromUnicode(char32_t c);

// The bytes as UTF-8 text, one character for each byte.
std::string Cp437ToUtf8(std::string_view cp437);

// Decodes the UTF-8 character at `text` (not at its end) and moves past it; a malformed one
// reads as 0, and what follows its broken sequence is the next character.
char32_t NextUtf8Character(const char*& text);
