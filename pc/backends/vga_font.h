// The glyphs of the text screen: the 8x16 bitmaps of Debian's VGA console font (Uni2-VGA16 of
// console-setup-linux, public domain), embedded in the program at build time. The font is a
// PSF1 file with a Unicode table; each code-page-437 byte gets the glyph of its character
// (Cp437GlyphUnicode), or a box where the font has none.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

// A glyph's rows from the top, the leftmost dot in bit 7.
struct Glyph {
  uint8_t rows[GlyphHeight];
};

struct GlyphSet {
  Glyph glyphs[256];  // by code-page-437 byte
};

// Reads a PSF1 font of 8x16 glyphs with a Unicode table into `set`; a byte whose character the
// font lacks, or every byte when the data is no such font, gets the box. False in that last case.
bool ReadPsf1Font(const uint8_t* data, size_t size, GlyphSet& set);

// The glyph of a byte in the embedded font, read the first time it is asked for.
const Glyph& TextGlyph(uint8_t byte);
