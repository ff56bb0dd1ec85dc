// The PC's monitor: the back end that shows the machine's screen to a person, opened when the
// machine first needs it. Each build links one maker of it:
//   pc/backends/window/loaded_window.cpp  the window (pc/backends/window/window.cpp), from the
//                                         window module (SDL2) where it can be loaded: found by
//                                         window_loader.cpp (pc_window.so) or, on Windows,
//                                         window_loader_windows.cpp (pc_window.dll)
//   pc/backends/window/no_window.cpp      none, in a build without SDL2
//   pc/web/web.cpp                        the browser's page, in the browser build
// A lost display (the X server gone) makes the window's calls return false, after which it calls
// nothing of SDL or Xlib again.
#pragma once

#include <memory>
#include <string>

#include "pc/backends/backend.h"

// The monitor back end, titled `title`; or null, with `reason` saying why no monitor can be had
// on this host (no display, no video driver, no module to load, a build without SDL2).
std::unique_ptr<PcBackend> PcCreateMonitorBackend(const std::string& title, std::string& reason);

// True where the monitor is there whether or not the program needs it (the browser's page): a
// program that ends without ever having needed it still ends with its text screen shown.
bool PcMonitorAlwaysThere();
