// The locale on Windows: host text is UTF-8, decoded here; the C library's locale stays "C",
// whose conversions of numbers read a decimal point.
#include "pc/host/host_locale.h"

void PcHostLocaleStart() {}

void PcHostLocaleReset() {}

bool PcHostLocaleIsUtf8() {
  return true;
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t PcHostDecodeCharacter(std::string_view bytes, std::mbstate_t&, char32_t& c) {
  constexpr size_t None = static_cast<size_t>(-1);
  const auto lead = static_cast<unsigned char>(bytes.front());
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || bytes.size() < length) return None;
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return None;
    value = value << 6 | (next & 0x3F);
  }
  if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    return None;
  }
  c = value;
  return length;
}
