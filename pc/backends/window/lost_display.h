// The X display's failures, caught for the window: the connection lost (Xlib calls its I/O error
// handler from inside the call that met it, and ends the process once the handler returns); a
// request the server refused (Xlib's default handler would print it and end the process); a
// fault in a library that went on with a connection already lost (Mesa's GLX, as SDL makes its
// renderer); and a write into the closed connection (SIGPIPE, which would end the process).
// Apart from the window back end, so that Xlib's macros (None, Bool, Status, ...) stay out of it.
// On Windows (lost_display_windows.cpp) there is nothing to catch.
#pragma once

#include <SDL_video.h>

#ifdef _WIN32
// Windows has no X display to lose, and no signal masks to keep across a jump: the window's jump
// back out of a lost display's call is a plain one there, which nothing ever takes.
#include <csetjmp>
using sigjmp_buf = std::jmp_buf;
#define sigsetjmp(buffer, savemask) setjmp(buffer)
#define siglongjmp longjmp
#endif

struct XDisplayCatch {
  // Called when the connection is lost, or when a fault (SIGSEGV, SIGBUS) comes while the
  // connection watched has been closed by the server: it must not return (it jumps back out of
  // the call in progress); if it does, Xlib ends the process, or the fault is the program's own.
  void (*onLoss)();
  // Called with the error code of a request the server refused; it returns, and the call goes
  // on.
  void (*onError)(int errorCode);
};

// Installed before SDL starts its video, so that nothing of X is met without them. The faults'
// catch keeps the handlers it found, and hands them every fault it does not take.
void CatchXDisplayFailures(const XDisplayCatch& handlers);

// The X connection of `window`, from then on watched for the faults above.
void WatchXConnectionOf(SDL_Window* window);

// The process of the X server at the other end of the watched connection, as the system names
// it; 0 where it is not known (a connection by TCP, none watched yet).
int WatchedXServerProcess();
