// How the page's key presses become PC keys, exactly as the window's do: the browser's name of
// the key (KeyboardEvent's key and code) is named as the PC's mapping of a press names keys
// (pc/key_press.h), which decides. A press that is no key of its own types its character, when
// its name is one character and neither Ctrl nor Alt is held. Pure: tried without a browser.
#pragma once

#include "pc/key_press.h"

// The modifiers of a press, as the page passes them; Alt is the left one (AltGr types).
inline constexpr unsigned WebShift = 1;
inline constexpr unsigned WebCtrl = 2;
inline constexpr unsigned WebAlt = 4;
inline constexpr unsigned WebNumLock = 8;

struct WebKeyPress {
  PcKeyPress press;   // a key of its own (key None and no toggle when it is not)
  PcTypedKeys typed;  // otherwise what it types
};

// `key` and `code` are the event's, in UTF-8.
WebKeyPress WebKeyForPress(const char* key, const char* code, unsigned modifiers);
