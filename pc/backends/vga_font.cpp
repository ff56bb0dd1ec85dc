// A PSF1 file: two magic bytes, a mode byte (bit 0: 512 glyphs instead of 256; bit 1: a Unicode
// table follows), the glyph height in bytes, then the glyphs, then the table: for each glyph its
// characters as little-endian 16-bit values, FFFEh before sequences of several characters (not
// wanted here), FFFFh at the end of each glyph's entry.
#include "pc/backends/vga_font.h"

#include "pc/cp437.h"

// The font's bytes, written out by CMake from the compressed font at configure time.
extern const uint8_t VgaFontData[];
extern const size_t VgaFontSize;

namespace {

constexpr uint8_t Magic0 = 0x36;
constexpr uint8_t Magic1 = 0x04;
constexpr uint8_t Mode512 = 0x01;
constexpr uint8_t ModeHasTable = 0x02;
constexpr int HeaderBytes = 4;
constexpr char16_t SequenceStart = 0xFFFE;
constexpr char16_t EntryEnd = 0xFFFF;

// An outline one dot inside the cell's 8x16, as for a character the font cannot show.
constexpr Glyph Box = {{0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42,
                        0x7E, 0x00, 0x00, 0x00}};

char16_t Value(const uint8_t* at) {
  return static_cast<char16_t>(at[0] | at[1] << 8);
}

// The glyph number of each character, as far as code page 437 asks: `found[byte]` is -1 until
// the table names the byte's character.
void ReadUnicodeTable(const uint8_t* table, size_t size, int glyphCount, int (&found)[256]) {
  int glyph = 0;
  bool inSequence = false;
  for (size_t at = 0; at + 1 < size && glyph < glyphCount; at += 2) {
    const char16_t c = Value(table + at);
    if (c == EntryEnd) {
      ++glyph;
      inSequence = false;
    } else if (c == SequenceStart) {
      inSequence = true;
    } else if (!inSequence) {
      for (int byte = 0; byte < 256; ++byte) {
        if (found[byte] < 0 && Cp437GlyphUnicode(static_cast<unsigned char>(byte)) == c) {
          found[byte] = glyph;
        }
      }
    }
  }
}

}  // namespace

bool ReadPsf1Font(const uint8_t* data, size_t size, GlyphSet& set) {
  for (Glyph& glyph : set.glyphs) glyph = Box;
  if (size < HeaderBytes || data[0] != Magic0 || data[1] != Magic1) return false;
  const uint8_t mode = data[2];
  const int glyphCount = (mode & Mode512) != 0 ? 512 : 256;
  const size_t tableStart = HeaderBytes + static_cast<size_t>(glyphCount) * GlyphHeight;
  if (data[3] != GlyphHeight || (mode & ModeHasTable) == 0 || size < tableStart) return false;
  int found[256];
  for (int& glyph : found) glyph = -1;
  ReadUnicodeTable(data + tableStart, size - tableStart, glyphCount, found);
  for (int byte = 0; byte < 256; ++byte) {
    if (found[byte] < 0) continue;
    const uint8_t* rows = data + HeaderBytes + static_cast<size_t>(found[byte]) * GlyphHeight;
    for (int row = 0; row < GlyphHeight; ++row) set.glyphs[byte].rows[row] = rows[row];
  }
  return true;
}

const Glyph& TextGlyph(uint8_t byte) {
  static const GlyphSet* const set = [] {
    static GlyphSet read;
    ReadPsf1Font(VgaFontData, VgaFontSize, read);
    return &read;
  }();
  return set->glyphs[byte];
}
