// Reads and writes the 8-bit indexed PNGs of the screen, as palette indices and palette colours,
// so that tests compare pictures rather than compressed bytes.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<png_color> palette;
  png_uint_32 pixelsPerUnitX = 0;
  png_uint_32 pixelsPerUnitY = 0;
  int unit = -1;
  std::vector<uint8_t> pixels;  // one byte a pixel, row by row

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an 8-bit image, its name in UTF-8; false when libpng cannot read the file.
bool ReadPng(const std::string& path, PngImage& image);

// Writes width x height palette indices with their palette, to the file named in UTF-8.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<png_color>& palette);
