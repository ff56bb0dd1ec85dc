// The emulated PC as a whole: its start-up from the host's command line and environment, which
// brings up each device and registers what the way out must put right (pc/exit.h).
#pragma once

// PC_VIDEO=window (default) or headless; PC_CAPTURE=FILE.png or FILE.gif.
void PcStart(int argc, char** argv);

// Every device as at power-on, with no handler for the way out: for running the machine more
// than once in one process, as tests do.
void PcReset();
