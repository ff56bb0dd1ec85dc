// The emulated PC as a whole: start-up from the host's command line and environment, and the
// one way out, which writes any pending screen capture, closes the window and leaves the
// terminal as it was found.
#pragma once

// PC_VIDEO=window (default) or headless; PC_CAPTURE=FILE.png or FILE.gif.
void PcStart(int argc, char** argv);

[[noreturn]] void PcExit(int code);
