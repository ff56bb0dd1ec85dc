// The loss of an X display, which Xlib reports to its I/O error handler from inside the call
// that met the closed connection and then ends the process, once the handler returns. Apart
// from the window back end, so that Xlib's macros (None, Bool, Status, ...) stay out of it.
#pragma once

// From now on a lost X display calls `onLoss`, which must not return (it jumps back out of the
// call in progress); Xlib's end of the process follows only if it does.
void CatchLostXDisplay(void (*onLoss)());
