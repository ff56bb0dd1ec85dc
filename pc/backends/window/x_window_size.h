// What SDL does not tell or do for its X windows. The size the X server gives a window, which
// SDL may not know: with no window manager, or one that refuses full screen, SDL takes the
// window for the full screen while it stayed as it was. The window's placement, which SDL pins
// as the user's own. Apart from the window back end, so that Xlib's macros stay out of it. On
// Windows (x_window_size_windows.cpp) SDL knows and does all of it.
#pragma once

#include <SDL_video.h>

#include "pc/backends/window/window_icon.h"

// False when the window is not an X window (another of SDL's video drivers) or the size cannot
// be had.
bool XWindowSize(SDL_Window* window, int& width, int& height);

// Takes back the position SDL gives every new window as the user's (USPosition in
// WM_NORMAL_HINTS), so that a window manager places it as it places any other and two windows
// do not sit one on the other; with none, the window stays where it was made. Before the window
// is mapped; nothing for a window that is not an X window.
void LeavePlacementToWindowManager(SDL_Window* window);

// Gives the window every one of `count` icons in _NET_WM_ICON, where SDL gives it one; nothing
// for a window that is not an X window.
void SetXWindowIcons(SDL_Window* window, const WindowIcon* icons, int count);
