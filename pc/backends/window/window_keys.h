// How the window's keyboard becomes BIOS keys. A key press either stands for a key of its own
// (Enter, an arrow, Alt+letter, Ctrl-Break, ...) or leaves the work to the text it types, so that
// Shift, Caps Lock and the host's keyboard layout decide the character. Pure functions of the SDL
// events' fields, so they can be tried without a display, and the push of a key they give.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "pc/backends/window/window_module.h"

enum class WindowKeyKind : uint8_t {
  None,              // nothing of its own: the typed text, if any, is the key
  Character,         // a key with a character code
  Extended,          // a key with only an extended code: 0, then the code
  Break,             // Ctrl-Break
  ToggleFullscreen,  // Alt+Enter, kept from the program
};

struct WindowKey {
  WindowKeyKind kind = WindowKeyKind::None;
  uint8_t code = 0;
};

// The key that a press of `key` with the modifiers `mod` (SDL_Keymod bits) stands for.
WindowKey WindowKeyForPress(SDL_Keycode key, uint16_t mod);

// Pushes a key of the PC through the keyboard's pushes: a character code, an extended code or
// Ctrl-Break. False for the others (none, full screen), which are the back end's to act on.
bool PushWindowKey(const WindowKey& key, const PcWindowKeyboard& keyboard);

// Typed text as code-page-437 character codes: at most one per character, characters that
// code page 437 lacks (and malformed UTF-8) are left out.
struct WindowTypedKeys {
  uint8_t codes[32];
  int count;
};
WindowTypedKeys WindowKeysForText(const char* utf8);
