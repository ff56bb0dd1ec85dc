// How the page's key presses become BIOS keys, exactly as the window's do: the browser's name of
// the key (KeyboardEvent's key and code) is turned into the window's key code and modifiers, and
// the window's mapping (pc/backends/window/window_keys.h) decides. A press that is no key of its
// own types its character, when it types one and neither Ctrl nor Alt is held. Pure: tried without
// a browser.
#pragma once

#include <cstdint>

#include "pc/backends/window/window_keys.h"

// The modifiers of a press, as the page passes them; Alt is the left one (AltGr types).
inline constexpr unsigned WebShift = 1;
inline constexpr unsigned WebCtrl = 2;
inline constexpr unsigned WebAlt = 4;
inline constexpr unsigned WebNumLock = 8;

struct WebKeyPress {
  WindowKey key;          // a key of its own (kind None when it is not)
  WindowTypedKeys typed;  // otherwise what it types
};

// `key` and `code` are the event's, in UTF-8.
WebKeyPress WebKeyForPress(const char* key, const char* code, unsigned modifiers);
