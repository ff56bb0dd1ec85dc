// Where each host finds the window module and loads it (window_loader.cpp on Linux,
// window_loader_windows.cpp on Windows); the monitor made from it is the same on both
// (loaded_window.cpp).
#pragma once

#include <string>

#include "pc/backends/window/window_module.h"

// The module's entry; null, with `reason` saying why, when it is missing or cannot be loaded.
PcWindowModuleCreator PcFindWindowModule(std::string& reason);
