#include "pc/key_press.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TextCase {
  const char* text;
  std::vector<uint8_t> codes;
};

const TextCase TextCases[] = {
    {"M", {77}},
    {"m", {109}},
    {"S", {83}},
    {" ", {32}},
    {"~", {126}},
    {"\xC3\xB1", {0xA4}},                                            // ñ
    {"\xC3\xA9\xC3\xA1\xC3\xB3\xC3\xBA", {0x82, 0xA0, 0xA2, 0xA3}},  // éáóú
    {"\xC2\xBF\xC2\xA1", {0xA8, 0xAD}},                              // ¿¡
    {"\xC3\x87", {0x80}},                                            // Ç, first of the upper half
    {"\xC2\xA0", {0xFF}},                                            // no-break space, last of it
    {"\xE2\x96\x91\xE2\x88\x9A", {0xB0, 0xFB}},                      // ░√
    {"\xE2\x82\xAC", {}},                                            // € is not in code page 437
    {"\xF0\x9F\x98\x80"
     "a",
     {97}},  // nor is an emoji; the rest still counts
    {"\xC3"
     "a",
     {97}},  // a broken sequence is skipped
    {"\x7F", {}},
    {"ab", {97, 98}},
};

TEST(KeyPress, TypedTextBecomesCodePage437) {
  for (const TextCase& c : TextCases) {
    const PcTypedKeys keys = PcKeysForText(c.text);
    EXPECT_EQ(std::vector<uint8_t>(keys.codes, keys.codes + keys.count), c.codes) << c.text;
  }
}

}  // namespace
