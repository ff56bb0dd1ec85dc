// How a conversion fails: one line for the user, naming the file and the cause, and the exit
// code. 1 is a file that cannot be read, converted or written; 2 is a command line that is
// not understood.
#pragma once

#include <stdexcept>
#include <string>

inline constexpr int ExitDone = 0;
inline constexpr int ExitBadInput = 1;
inline constexpr int ExitBadUsage = 2;

struct Failure : std::runtime_error {
  Failure(int exitCode, const std::string& file, const std::string& cause)
      : std::runtime_error(file.empty() ? cause : file + ": " + cause), exitCode(exitCode) {}
  int exitCode;
};

// A file that cannot be read, converted or written.
inline Failure BadFile(const std::string& file, const std::string& cause) {
  return {ExitBadInput, file, cause};
}

// A command line that is not understood.
inline Failure BadUsage(const std::string& cause) {
  return {ExitBadUsage, "", cause + " (see ascconv --help)"};
}
