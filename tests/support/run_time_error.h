// The run-time error report that ends a program's console output, "Runtime error N at
// XXXXXXXX.\r\n" (the LOCATION at least eight uppercase hexadecimal digits), taken apart.
#pragma once

#include <string>

struct RunTimeErrorReport {
  int code = -1;                        // -1 when the output ends with no report
  size_t start = std::string::npos;     // where "Runtime error" begins
  size_t location = std::string::npos;  // where LOCATION begins
  size_t locationLength = 0;
};

inline RunTimeErrorReport FindRunTimeError(const std::string& out) {
  const std::string lead = "Runtime error ";
  const size_t start = out.rfind(lead);
  if (start == std::string::npos) return {};
  const size_t number = start + lead.size();
  const size_t numberEnd = out.find_first_not_of("0123456789", number);
  if (numberEnd == number || numberEnd == std::string::npos) return {};
  if (out.compare(numberEnd, 4, " at ") != 0) return {};
  const size_t location = numberEnd + 4;
  const size_t locationEnd = out.find_first_not_of("0123456789ABCDEF", location);
  if (locationEnd == std::string::npos || locationEnd - location < 8) return {};
  if (out.compare(locationEnd, std::string::npos, ".\r\n") != 0) return {};
  return {std::stoi(out.substr(number, numberEnd - number)), start, location,
          locationEnd - location};
}
