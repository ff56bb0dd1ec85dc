// The locale on Linux: the C library's, whose wide characters are Unicode (glibc's are).
#include "pc/host/host_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "pc/host/trap_guard.h"

void PcHostLocaleStart() {
  PcTrapGuard guard;
  setlocale(LC_CTYPE, "");
}

void PcHostLocaleReset() {
  PcTrapGuard guard;
  setlocale(LC_CTYPE, "C");
}

bool PcHostLocaleIsUtf8() {
  // Asks for the locale in force now, so the answer depends on PcHostLocaleStart having run
  // before.
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

size_t PcHostDecodeCharacter(std::string_view bytes, std::mbstate_t& state, char32_t& c) {
  wchar_t wide = 0;
  const size_t length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
  // The bytes end within a character; callers test for -1 alone.
  if (length == static_cast<size_t>(-2)) return static_cast<size_t>(-1);
  c = static_cast<char32_t>(wide);
  // mbrtowc gives 0 for a NUL, which would keep a caller's loop from moving on.
  return length == 0 ? 1 : length;
}
