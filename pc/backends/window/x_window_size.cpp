/*
 * Asks SDL for the window's X handles, then the X server itself for the size.
 */
#include "pc/backends/window/x_window_size.h"

#include <SDL_syswm.h>

bool XWindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  // SDL refuses the query unless the version is filled in.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return true;
}
