/*
 * Parses with strtod_l under a "C" locale created on first use.
 */
#include "pc/host/decimal.h"

#include <clocale>
#include <cstdlib>

double PcHostDecimalToDouble(const char* text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text, nullptr, cLocale);
}
