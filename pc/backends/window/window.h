// The window back end: a resizable window, the PC's monitor, opened when the machine first needs
// it and closed with the back end, that shows the text screen and mode 13h at 4:3 on the real
// clock, laid out from the window's real size, and feeds the keyboard from its key presses.
// A lost display (the X server gone) makes its call return false, after which it calls nothing
// of SDL or Xlib again.
//
// Where the program can open a window, made by the window module, pc_window.so (SDL2), which
// is loaded for it (window_loader.cpp); otherwise by the PC's own stand-in, which has
// none (no_window.cpp).
#pragma once

#include <memory>
#include <string>

#include "pc/backends/backend.h"

// The window back end, titled `title`; or null, with `reason` saying why no window can be had on
// this host (no display, no video driver, no module to load, a build without SDL2).
std::unique_ptr<PcBackend> PcCreateWindowBackend(const std::string& title, std::string& reason);

// True where the monitor is there whether or not the program needs it (the browser's page): a
// program that ends without ever having needed it still ends with its text screen shown.
bool PcWindowAlwaysThere();
