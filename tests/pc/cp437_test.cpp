/*
 * Checks code page 437 from byte to UTF-8 against a second converter, from byte to screen glyph,
 * and from character back to byte, running through the byte range where a rule covers it.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/iconv_text.h"

namespace {

TEST(Cp437Test, EveryByteShowsAsTheCLibraryConvertsIt) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(Cp437ToUtf8(text), IconvCp437ToUtf8(text)) << "byte " << byte;
  }
}

TEST(Cp437Test, TheDemoTextsShowTheirAccents) {
  EXPECT_EQ(Cp437ToUtf8("N\xA3mero de v\x82rtices, demostraci\xA2n b\xA0sica\r\n"),
            "Número de vértices, demostración básica\r\n");
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'░');
  EXPECT_EQ(Cp437ToUnicode(0x41), U'A');
}

// On the text screen the controls are symbols, every other byte what the terminal shows.
TEST(Cp437Test, TheTextScreenDrawsControlBytesAsSymbols) {
  EXPECT_EQ(Cp437GlyphUnicode(0x00), U' ');
  EXPECT_EQ(Cp437GlyphUnicode(0x01), U'☺');
  EXPECT_EQ(Cp437GlyphUnicode(0x0D), U'♪');
  EXPECT_EQ(Cp437GlyphUnicode(0x1B), U'←');
  EXPECT_EQ(Cp437GlyphUnicode(0x1F), U'▼');
  EXPECT_EQ(Cp437GlyphUnicode(0x7F), U'⌂');
  for (int byte = 0x20; byte < 0x100; ++byte) {
    // 0x7F has a glyph of its own, checked above, so the comparison with the plain conversion
    // leaves it out.
    if (byte == 0x7F) continue;
    EXPECT_EQ(Cp437GlyphUnicode(byte), Cp437ToUnicode(byte)) << byte;
  }
}

// The printable characters of the code page give back their byte; others give 0.
TEST(Cp437Test, PrintableCharactersRoundTrip) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    // The cast keeps bytes from 0x80 up positive, so 0xFF is looked up as 255.
    EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(static_cast<unsigned char>(byte))), byte) << byte;
  }
  // 0 is the answer for no printable byte, so U+0000 gets it too.
  for (const char32_t c : {U'\0', U'\x1b', U'\x7f', U'€', U'ā'}) {
    EXPECT_EQ(Cp437FromUnicode(c), 0) << static_cast<int>(c);
  }
}

}  // namespace
