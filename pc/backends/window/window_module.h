// The window back end as a module of its own, pc_window.so (pc_window.dll on Windows), which the
// program loads only when it first needs the window: a run without one never maps SDL2 and the many
// libraries it brings. The module holds none of the PC's state and calls nothing of the program by
// name; the one call a back end makes into the PC, pushing keys, it is handed at creation in a
// table.
#pragma once

#include <cstdint>
#include <string>

#include "pc/backends/backend.h"
#include "pc/keycodes.h"

// The keyboard's push (pc/keyboard.h), the program's own.
struct PcWindowKeyboard {
  void (*push)(PcKey key);
};

// The module's file, and the name of its one function, which is all that the module exports.
#ifdef _WIN32
inline constexpr char PcWindowModuleFile[] = "pc_window.dll";
#define PC_WINDOW_MODULE_EXPORT __declspec(dllexport)
#else
inline constexpr char PcWindowModuleFile[] = "pc_window.so";
#define PC_WINDOW_MODULE_EXPORT [[gnu::visibility("default")]]
#endif
inline constexpr char PcWindowModuleEntry[] = "PcWindowModuleCreate";

// The window back end, titled `title`, that pushes its keys through `keyboard`; or null, with
// `reason` saying why no window can be had on this host (no display, no video driver). The
// caller deletes it.
extern "C" PcBackend* PcWindowModuleCreate(const PcWindowKeyboard& keyboard,
                                           const std::string& title, std::string& reason);
using PcWindowModuleCreator = decltype(&PcWindowModuleCreate);
