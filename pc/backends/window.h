// The window back end: a resizable window, opened on entering mode 13h and closed on leaving it,
// that shows the screen at 4:3 on the real clock and feeds the keyboard from its key presses.
#pragma once

#include "pc/backends/backend.h"

// When no window can be had on this host (no display, no video driver), the program ends through
// PcWindowUnavailable with SDL's explanation.
PcBackend* PcCreateWindowBackend();
