// How the window's keyboard becomes PC keys: SDL's key codes and modifiers named as the PC's
// mapping of a press names them (pc/key_press.h). Pure, so it can be tried without a display.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "pc/key_press.h"

// What a press of `key` with the modifiers `mod` (SDL_Keymod bits) does.
PcKeyPress WindowKeyForPress(SDL_Keycode key, uint16_t mod);
