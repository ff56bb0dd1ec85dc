#include "pc/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The C library's own table of code page 437.
std::string IconvToUtf8(const std::string& cp437) {
  iconv_t converter = iconv_open("UTF-8", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = cp437;
  std::string out(in.size() * 4, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

TEST(Cp437Test, EveryByteShowsAsTheCLibraryConvertsIt) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(Cp437ToUtf8(text), IconvToUtf8(text)) << "byte " << byte;
  }
}

TEST(Cp437Test, TheDemoTextsShowTheirAccents) {
  EXPECT_EQ(Cp437ToUtf8("N\xA3mero de v\x82rtices, demostraci\xA2n b\xA0sica\r\n"),
            "Número de vértices, demostración básica\r\n");
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'░');
  EXPECT_EQ(Cp437ToUnicode(0x41), U'A');
}

}  // namespace
