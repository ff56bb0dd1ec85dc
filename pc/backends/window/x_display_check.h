// The X display asked of before SDL is: whether it answers, closes the connection at once, or
// refuses this process (its authorization). Xlib prints a refusal's reason on standard error
// itself, and SDL then only says that no video driver is available: the connection tried here
// first, with standard error silenced, gives the cause in words of our own. Apart from the window
// back end, so that Xlib's macros stay out of it.
#pragma once

#include <string>

// Why the display `name` (DISPLAY's value) cannot be used, in a few words; empty when it can, or
// when it is not for this check to say: no X server there (SDL may find another driver), one that
// does not answer soon (the window's start has its own time limit), a name it does not parse.
std::string XDisplayRefusal(const std::string& name);

// True when nothing listens where the display `name` says its X server is.
bool XServerAbsent(const std::string& name);

// True when the X server of `name` answers a new connection within a second, and is the process
// `server` where both are known (not 0): then a connection of ours that it closed was closed on
// purpose (XKillClient, as xkill does), not by its end. A server started on the display's number
// since, as the next one started anywhere takes the lowest free number at once, is another.
bool XServerAnswers(const std::string& name, int server);

// The process at the other end of the local socket `fd`, as the system names it; 0 where it is
// not known (a TCP socket, a process outside this one's namespace).
int PeerProcess(int fd);
