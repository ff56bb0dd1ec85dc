// The keys of the Windows console, as ReadConsoleInputW reports their presses, in the key
// stream's form (pc/host/terminal_keys.h): a character as its code-page-437 byte, a key without
// one (cursor, editing and function keys, Alt+letter) as 0 and the PC's extended code. Esc goes
// by its virtual key, as some consoles give it no character.
#pragma once

#include <cstdint>
#include <string>

struct ConsoleKeyPress {
  uint16_t virtualKey;  // VK_ code
  char16_t character;   // UTF-16 unit, 0 for none
  uint32_t modifiers;   // dwControlKeyState
};

// Appends the key's bytes to `keys`; nothing for a key of no PC key (a lone Shift, say).
void AppendConsoleKey(const ConsoleKeyPress& press, std::string& keys);
