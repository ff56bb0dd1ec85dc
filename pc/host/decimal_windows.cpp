// On Windows, mingw-w64's own strtod (gdtoa's, correctly rounded; the system's is not always),
// in the C locale, which the programs never leave there (pc/host/host_locale_windows.cpp).
#include <cstdlib>

#include "pc/host/decimal.h"

double PcHostDecimalToDouble(const char* text) {
  return __mingw_strtod(text, nullptr);
}
