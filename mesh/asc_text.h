// The text rules of the .asc format: keyword test, field cutting, number reading and the name
// of an object. The loader reads by them and nothing else parses .asc text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace asc_text {

// True when the line begins with the keyword, byte for byte (case counts).
bool StartsWith(std::string_view line, std::string_view keyword);

// Cuts the line to the text after its first colon, without the blanks (spaces and tabs) that
// directly follow it, and returns true. The last character is not examined: a line with no
// colon before its last character is left unchanged and gives false. An empty line stays empty
// and gives true.
bool CutAfterColon(std::string_view& line);

// The decimal number that the text begins with, up to the first blank (space or tab):
// [+|-] digits [. digits] [(E|e) [+|-] digits]. A token that is not such a number from its
// first character to its last, or whose value is beyond the range of a double, gives 0.0.
double ParseNumber(std::string_view text);

// A count or a vertex number: the value truncated toward zero to 32 bits, or 0 when it is
// beyond the 32-bit range.
int32_t WholeNumber(double value);

// The text between the line's first and last double quote; empty without two of them.
std::string QuotedName(std::string_view line);

}  // namespace asc_text
