/*
 * Finds what looks different from a kept picture: the palettes are compared first, then each row
 * is searched from both sides and the rectangle widened to take it in. The caller holds the
 * earlier picture.
 */
#include "pc/capture/screen_changes.h"

#include <algorithm>
#include <cstring>

void PcKeepPicture(PcPicture& picture, const uint8_t* pixels, const uint8_t* dac) {
  std::memcpy(picture.pixels, pixels, SurfaceSize);
  std::memcpy(picture.dac, dac, DacSize);
}

PcColourChanges PcCompareColours(const uint8_t* dacBefore, const uint8_t* dacAfter) {
  PcColourChanges colours{};
  for (int entry = 0; entry < DacEntries; ++entry) {
    // Three bytes per entry: entry 2 is bytes 6 to 8.
    colours.entry[entry] = std::memcmp(dacBefore + 3 * entry, dacAfter + 3 * entry, 3) != 0;
    colours.any = colours.any || colours.entry[entry];
  }
  return colours;
}

// Rows are compared whole first: with the palette unchanged, a row of the same indexes is the same.
PictureRect PcChangedArea(const PcPicture& before, const uint8_t* pixels, const uint8_t* dac) {
  const PcColourChanges colours = PcCompareColours(before.dac, dac);
  int left = ScreenWidth;
  int right = 0;
  int top = ScreenHeight;
  int bottom = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    const int start = y * ScreenWidth;
    if (!colours.any && std::memcmp(before.pixels + start, pixels + start, ScreenWidth) == 0) {
      continue;
    }
    int first = 0;
    while (first < ScreenWidth && !PcPixelChanged(before, pixels, colours, start + first)) ++first;
    if (first == ScreenWidth) continue;
    // No bound is needed: the pixel at `first` has changed, so `end` stops at `first + 1` at the
    // lowest.
    int end = ScreenWidth;
    while (!PcPixelChanged(before, pixels, colours, start + end - 1)) --end;
    left = std::min(left, first);
    right = std::max(right, end);
    top = std::min(top, y);
    bottom = y + 1;
  }
  // Right and bottom are exclusive: changes at x 10 and 20 of row 5 alone give {10, 5, 11, 1}.
  // With no change the starting values remain, so width and height are negative, not zero.
  return {left, top, right - left, bottom - top};
}
