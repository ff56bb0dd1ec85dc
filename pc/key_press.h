// How a press of a key on the host's keyboard becomes a key of the PC, whatever the host calls
// its keys: each back end names the key pressed in these terms (pc/backends/window/window_keys.h
// for the window's, pc/web/web_keys.h for the page's) and this mapping decides. A press either
// stands for a key of its own (Enter, an arrow, Alt+letter, Ctrl-Break, ...) or leaves the work
// to the text it types, so that Shift, Caps Lock and the host's keyboard layout decide the
// character. Pure: tried without a display or a browser.
#pragma once

#include <cstdint>

#include "pc/keycodes.h"

// The keys the mapping tells apart.
enum class HostKey : uint8_t {
  Other,      // a modifier, or a key the mapping leaves to its text
  Character,  // a key of the main block, named by its character (a letter in lower case)
  Enter,
  Escape,
  Backspace,
  Tab,
  Pause,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
  KeypadEnter,
};

// The modifiers held, as bits. Alt is the left one; the right one is AltGr on most layouts, and
// it types.
inline constexpr unsigned HostShift = 1;
inline constexpr unsigned HostCtrl = 2;
inline constexpr unsigned HostAlt = 4;
inline constexpr unsigned HostNumLock = 8;
inline constexpr unsigned HostAltGr = 16;

struct HostPress {
  HostKey key = HostKey::Other;
  char32_t character = 0;  // a Character key's
  unsigned modifiers = 0;
};

// What a press does: a key of the PC's, or full screen toggled (Alt+Enter, kept from the
// program), or neither (key None and no toggle): then the text it types, if any, is the key.
struct PcKeyPress {
  PcKey key;
  bool toggleFullscreen = false;
};

PcKeyPress PcKeyForPress(const HostPress& press);

// Typed text as keys of code-page-437 character codes: at most one per character; characters
// that code page 437 lacks (and malformed UTF-8) are left out.
struct PcTypedKeys {
  uint8_t codes[32];
  int count;
};
PcTypedKeys PcKeysForText(const char* utf8);
