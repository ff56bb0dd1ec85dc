#include "pc/capture/screen_changes.h"

#include <cstring>

void PcKeepPicture(PcPicture& picture, const uint8_t* pixels, const uint8_t* dac) {
  std::memcpy(picture.pixels, pixels, SurfaceSize);
  std::memcpy(picture.dac, dac, DacSize);
}

PcColourChanges PcCompareColours(const uint8_t* dacBefore, const uint8_t* dacAfter) {
  PcColourChanges colours{};
  for (int entry = 0; entry < DacEntries; ++entry) {
    colours.entry[entry] = std::memcmp(dacBefore + 3 * entry, dacAfter + 3 * entry, 3) != 0;
    colours.any = colours.any || colours.entry[entry];
  }
  return colours;
}

// Rows are compared whole first: with the palette unchanged, a row of the same indexes is the same.
PcArea PcChangedArea(const PcPicture& before, const uint8_t* pixels, const uint8_t* dac) {
  const PcColourChanges colours = PcCompareColours(before.dac, dac);
  PcArea area{ScreenWidth, ScreenHeight, 0, 0};
  for (int y = 0; y < ScreenHeight; ++y) {
    const int start = y * ScreenWidth;
    if (!colours.any && std::memcmp(before.pixels + start, pixels + start, ScreenWidth) == 0) {
      continue;
    }
    int left = 0;
    while (left < ScreenWidth && !PcPixelChanged(before, pixels, colours, start + left)) ++left;
    if (left == ScreenWidth) continue;
    int right = ScreenWidth;
    while (!PcPixelChanged(before, pixels, colours, start + right - 1)) --right;
    if (left < area.left) area.left = left;
    if (right > area.right) area.right = right;
    if (y < area.top) area.top = y;
    area.bottom = y + 1;
  }
  return area;
}
