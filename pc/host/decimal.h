// The C library's conversion of a decimal number, in the C locale whatever the host's locale
// is, so that a decimal comma cannot change it: the nearest double, correctly rounded (an
// infinity past the largest). Host code: the caller masks the traps.
#pragma once

double PcHostDecimalToDouble(const char* text);
