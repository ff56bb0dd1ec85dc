// The browser's back end: the page's canvas is the PC's monitor (web/pc_host.js draws the rows
// that changed at the next animation frame, or at once at a wait for a key, 4:3,
// nearest-neighbour), its key presses the keyboard, mapped as the window maps them
// (pc/web/web_keys.h), on the real clock of the page (web_time.cpp). The page is always there, so a
// program that ends without having waited for anything still leaves its text screen on it. The page
// is told each byte the program reads from the keyboard (pcHost.keyRead), so that it says what a
// key did. In the browser edition it is what PcCreateMonitorBackend (pc/backends/monitor.h) makes.
#pragma once

// Called by the page for each key press while a program runs: the press is kept for the next
// poll. Returns 0 when the press is none of the PC's (the browser may act on it), 1 when it is,
// 2 for Alt+Enter, the page's full screen.
extern "C" int WebKeyDown(const char* key, const char* code, unsigned modifiers);

// Called by the page whenever it fits the picture anew: its size in device pixels. A text screen
// shown smaller than its own picture either way is shrunk by the back end from then on.
extern "C" void WebPictureSize(int width, int height);
