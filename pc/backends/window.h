// The window back end: the emulated screen in a resizable SDL2 window on the real clock, and the
// window's keys fed into the emulated keyboard.
#pragma once

#include "pc/backends/backend.h"

// The window back end; nullptr, after a message on standard error that names the cause, when
// the host has no display to open a window on.
PcBackend* PcCreateWindowBackend();
