// Screen captures of mode 13h as 8-bit indexed PNG images, 320x200, with the DAC as palette.
// A name holding %d numbers the images 1, 2, 3, ... (%04d: 0001, 0002, ...): one for each
// picture shown that differs from the one written before it. Otherwise one image is written each
// time graphics end. A name ending in .gif records each stay in graphics as an animated GIF, on
// the machine's clock (pc/capture/gif.h). Each file is published whole under its name
// (pc/host/publish.h): a name that is a FIFO, a device or a directory is refused, and so is the
// file that standard output or standard error writes to. A capture
// that cannot be written is reported on standard error and ends capturing; the run goes on.
#pragma once

#include <cstdint>

// Captures from now on go to `name`. Returns null, or the reason the name cannot be used.
const char* PcCaptureStart(const char* name);
void PcCaptureStop();

// The program's graphics session: entered (the cleared screen is the baseline, not written), a
// picture shown at a retrace, and left or ended.
void PcCaptureBegin(const uint8_t* videoMemory, const uint8_t* dac);
void PcCaptureFrame(const uint8_t* videoMemory, const uint8_t* dac);
void PcCaptureEnd(const uint8_t* videoMemory, const uint8_t* dac);

// Captures asked for while a program runs (the page's buttons), beside PC_CAPTURE's: the picture
// shown now written to `name` as one PNG, as PC_CAPTURE writes it; false when no graphics are
// shown or it could not be written (said on standard error).
bool PcCaptureShownPicture(const char* name);

// A recording into `name` (a .gif) from now on: from the next retrace in graphics, or from the
// next entry to them, until PcCaptureRecordEnd or until graphics end, as PC_CAPTURE records it.
// Returns null, or the reason the name cannot be used. Unlike PcCaptureStart, it leaves the
// process's ending signals alone: for a host that has none (the page).
const char* PcCaptureRecord(const char* name);
void PcCaptureRecordEnd();

// Told, after the captures, each time graphics end: the screen they end on.
void PcCaptureWatchEnds(void (*watch)(const uint8_t* videoMemory, const uint8_t* dac));
