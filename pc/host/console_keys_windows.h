// The keys of the Windows console, as ReadConsoleInputW reports their presses: each named in the
// host-neutral terms of pc/key_press.h, whose mapping decides the PC's key, as for the window and
// the page; a press the mapping leaves to its text is the character it types, in code page 437.
// Esc goes by its virtual key, as some consoles give it no character.
#pragma once

#include <cstdint>

#include "pc/key_press.h"
#include "pc/keycodes.h"

struct ConsoleKeyPress {
  uint16_t virtualKey;  // VK_ code
  char16_t character;   // UTF-16 unit, 0 for none
  uint32_t modifiers;   // dwControlKeyState
};

HostPress ConsoleHostPress(const ConsoleKeyPress& press);

// The PC's key for the press; kind None for one of no key (a lone Shift, a character that code
// page 437 lacks).
PcKey ConsoleKey(const ConsoleKeyPress& press);
