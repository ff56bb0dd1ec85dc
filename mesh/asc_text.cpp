// The text rules of the .asc format: keyword test, field cutting and number reading, the same
// for every build of the loader.
#include "mesh/asc_text.h"

#include <cmath>
#include <cstdlib>

#include "math3d/reals.h"
#include "pc/files.h"
#include "pc/host/decimal.h"
#include "pc/host/trap_guard.h"

namespace asc_text {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Skips the digits from position at; true when there was at least one.
bool SkipDigits(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at > start;
}

void SkipSign(std::string_view text, size_t& at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
}

// [+|-] digits [. digits] [(E|e) [+|-] digits], and nothing else: "1." and ".5" are not numbers.
bool IsDecimalNumber(std::string_view token) {
  size_t at = 0;
  SkipSign(token, at);
  if (!SkipDigits(token, at)) return false;
  if (at < token.size() && token[at] == '.') {
    ++at;
    if (!SkipDigits(token, at)) return false;
  }
  if (at < token.size() && (token[at] == 'E' || token[at] == 'e')) {
    ++at;
    SkipSign(token, at);
    if (!SkipDigits(token, at)) return false;
  }
  return at == token.size();
}

// The nearest double to a valid decimal token, correctly rounded. The conversion runs in the C
// locale, so a host locale with a decimal comma cannot change it, and as host code, with the
// floating-point traps masked. Tokens come from lines of at most 255 characters; a longer one
// reads as 0.0.
double ConvertDecimal(std::string_view token) {
  const PcTrapGuard guard;
  char text[PcMaxLineLength + 1];
  if (token.size() >= sizeof text) return 0.0;
  token.copy(text, token.size());
  text[token.size()] = '\0';
  return PcHostDecimalToDouble(text);
}

// The exact powers of ten of a double.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactPower = 22;
constexpr int MaxExactDigits = 15;  // below 2^53, so the digits form an exact double

// The exponent after E, saturated far beyond any power a double can reach.
int ExponentOf(std::string_view digits) {
  size_t at = 0;
  const bool negative = digits[0] == '-';
  SkipSign(digits, at);
  int exponent = 0;
  for (; at < digits.size() && exponent < 100000; ++at)
    exponent = exponent * 10 + (digits[at] - '0');
  return negative ? -exponent : exponent;
}

// The common case without the C library: a valid token of at most 15 significant digits whose
// power of ten is at most 22 in magnitude is an exact integer times or divided by an exact
// power of ten, and that one correctly rounded operation gives the nearest double. It can
// neither overflow nor underflow, so it runs with the traps as they are. False for any other
// token.
bool ConvertExactly(std::string_view token, double& value) {
  size_t at = 0;
  SkipSign(token, at);
  uint64_t digits = 0;
  int significant = 0;
  int exponent = 0;
  bool fraction = false;
  for (; at < token.size() && token[at] != 'E' && token[at] != 'e'; ++at) {
    if (token[at] == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --exponent;
    if (digits == 0 && token[at] == '0') continue;  // a leading zero
    if (++significant > MaxExactDigits) return false;
    digits = digits * 10 + static_cast<uint64_t>(token[at] - '0');
  }
  if (at < token.size()) exponent += ExponentOf(token.substr(at + 1));
  const bool negative = token[0] == '-';
  if (digits == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (exponent < -MaxExactPower || exponent > MaxExactPower) return false;
  const auto exact = static_cast<double>(digits);
  value = exponent < 0 ? exact / PowersOfTen[-exponent] : exact * PowersOfTen[exponent];
  if (negative) value = -value;
  return true;
}

}  // namespace

bool StartsWith(std::string_view line, std::string_view keyword) {
  return line.starts_with(keyword);
}

bool CutAfterColon(std::string_view& line) {
  if (line.empty()) return true;
  const size_t colon = line.substr(0, line.size() - 1).find(':');
  if (colon == std::string_view::npos) return false;
  size_t at = colon + 1;
  while (at < line.size() && IsBlank(line[at])) ++at;
  line.remove_prefix(at);
  return true;
}

double ParseNumber(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view token = text.substr(0, end);
  if (!IsDecimalNumber(token)) return 0.0;
  double value = 0.0;
  if (ConvertExactly(token, value)) return value;
  value = ConvertDecimal(token);
  return std::isinf(value) ? 0.0 : value;
}

int32_t WholeNumber(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return Trunc(value);
}

std::string QuotedName(std::string_view line) {
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  if (open == std::string_view::npos || close == open) return {};
  return std::string(line.substr(open + 1, close - open - 1));
}

}  // namespace asc_text
