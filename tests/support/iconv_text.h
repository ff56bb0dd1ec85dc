// The C library's own conversion of code page 437, to check what a UTF-8 terminal shows.
#pragma once

#include <string>

// "" when the C library has no code page 437.
std::string IconvCp437ToUtf8(const std::string& cp437);
