/*
 * Goes past SDL to the X window beneath an SDL_Window, to read its size, edit its size hints and
 * replace its icon property. Each function stands alone and keeps no state: it asks SDL for the
 * display and window handle, and gives up where the driver is not X11.
 */
#include "pc/backends/window/x_window_size.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

bool XWindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the struct the caller was built with, so it is
  // filled before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  // Zero means failure; width and height then keep the caller's values.
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return true;
}

void LeavePlacementToWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied) != 0) {
    // XSetWMNormalHints replaces the whole property, so the hints read above go back with only the
    // position flags cleared.
    hints->flags &= ~(USPosition | PPosition);
    XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
  }
  XFree(hints);
}

// Each icon as its width and height, then its pixels as ARGB, each in a long (format 32).
void SetXWindowIcons(SDL_Window* window, const WindowIcon* icons, int count) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  std::vector<unsigned long> cardinals;
  for (int i = 0; i < count; ++i) {
    const WindowIcon& icon = icons[i];
    cardinals.push_back(icon.side);
    cardinals.push_back(icon.side);
    for (int pixel = 0; pixel < icon.side * icon.side; ++pixel) {
      const uint8_t* rgba = icon.pixels + pixel * 4;
      // Alpha is widened before the shift, since 255 << 24 overflows an int. Bytes 255, 128, 0,
      // 255 give 0xFFFF8000.
      cardinals.push_back(static_cast<unsigned long>(rgba[3]) << 24 | rgba[0] << 16 | rgba[1] << 8 |
                          rgba[2]);
    }
  }
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cardinals.data()),
                  static_cast<int>(cardinals.size()));
}
