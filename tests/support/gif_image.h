// Reads an animated GIF with giflib's reading side and plays it: each frame as the screen stands
// after it is drawn over the ones before, as palette indexes and as colours, so that tests
// compare what a player shows rather than compressed bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GifFrame {
  int left = 0;  // the rectangle the frame stores
  int top = 0;
  int width = 0;
  int height = 0;
  int delay = 0;  // hundredths of a second
  int disposal = 0;
  int transparent = -1;  // the transparent index, -1 for none
  bool ownColours = false;
  std::vector<uint8_t> indexes;  // the whole screen after the frame, one index a pixel
  std::vector<uint8_t> rgb;      // the same, three bytes a pixel

  uint8_t At(int x, int y) const { return indexes[static_cast<size_t>(y) * 320 + x]; }
};

struct GifAnimation {
  int width = 0;
  int height = 0;
  int colourResolution = 0;
  int aspectByte = 0;
  int loops = -1;  // the loop count of the NETSCAPE2.0 extension (0: for ever), -1 without one
  std::vector<GifFrame> frames;

  int Length() const;  // the delays added up, in hundredths
  // The frame on show `hundredths` after the start.
  const GifFrame& ShownAt(int hundredths) const;
};

// False, with the reason, unless giflib reads the file whole, its trailer included.
bool ReadGif(const std::string& path, GifAnimation& gif, std::string* reason = nullptr);

// A GIF's bytes walked block by block as a reader copying the file would walk them, without
// decoding: how many frames are whole, and whether the trailer comes and what follows it.
struct GifLayout {
  bool valid = false;      // a GIF header, and nothing but GIF blocks up to where it ends
  size_t wholeFrames = 0;  // images whose data ends in the file
  bool trailer = false;    // the trailer is there
  size_t bytesAfterTrailer = 0;
};

GifLayout LayOutGif(const std::string& bytes);
