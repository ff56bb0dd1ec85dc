// Glue between the emulated VGA and the back end that shows it. At start-up it chooses the back
// end from PC_VIDEO and the screen capture from PC_CAPTURE and installs itself as the sink of
// the BIOS's mode sets, of the VGA's retraces and DAC writes, and as the keyboard's pump. A back
// end that cannot go on is reported here, and the program ends with exit code 3.
#pragma once

// PC_VIDEO as set: the window (unset, empty or "window"), headless, or a value of neither, which
// PcVideoStart reports.
enum class PcVideoSetting { Window, Headless, Unknown };
PcVideoSetting PcVideoChosen();

void PcVideoStart();  // reads PC_VIDEO and PC_CAPTURE

// The way out: writes a capture still pending and ends the back end. When the program wrote to
// no terminal (started from a file manager or a launcher) and its last text screen is not blank,
// the window first keeps it until a key or its close button, so that what was written can be
// read; it is opened for that if the program ended before it needed it (the usage text, a
// missing file). Registered as an exit handler; each is finished once.
void PcVideoStop();

// No back end, no capture, nothing pending, as at power-on.
void PcVideoReset();
