// The size the X server gives an SDL window, which SDL may not know: with no window manager, or
// one that refuses full screen, SDL takes the window for the full screen while it stayed as it
// was. Apart from the window back end, so that Xlib's macros stay out of it.
#pragma once

#include <SDL_video.h>

// False when the window is not an X window (another of SDL's video drivers) or the size cannot
// be had.
bool XWindowSize(SDL_Window* window, int& width, int& height);
