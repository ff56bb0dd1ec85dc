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

}  // namespace
