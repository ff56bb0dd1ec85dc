// A picture of mode 13h as the monitor shows it: the 64000 screen bytes and the DAC they are seen
// through. Two pictures differ where a pixel has another index, or keeps its index while that
// entry's colour has changed; a palette loaded onto a black screen shows nothing new.
#pragma once

#include <cstdint>

#include "pc/picture_rect.h"
#include "pc/screen.h"

struct PcPicture {
  uint8_t pixels[SurfaceSize];
  uint8_t dac[DacSize];
};

void PcKeepPicture(PcPicture& picture, const uint8_t* pixels, const uint8_t* dac);

// The entries of the DAC whose colour differs between two pictures.
struct PcColourChanges {
  bool entry[DacEntries];
  bool any;
};

PcColourChanges PcCompareColours(const uint8_t* dacBefore, const uint8_t* dacAfter);

inline bool PcPixelChanged(const PcPicture& before, const uint8_t* pixels,
                           const PcColourChanges& colours, int i) {
  return pixels[i] != before.pixels[i] || colours.entry[pixels[i]];
}

// The smallest rectangle holding every pixel that changed; empty when the pictures look the same.
PictureRect PcChangedArea(const PcPicture& before, const uint8_t* pixels, const uint8_t* dac);
