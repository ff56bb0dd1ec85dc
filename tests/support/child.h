// Runs a piece of the emulated PC in a child process, as the programs run it: standard input
// from the given bytes, standard output collected, the exit code returned, by the end-to-end
// tests' runner (RunFunction). For what ends the program (run-time errors, Ctrl-Break) and what
// reads standard input.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
  std::string out;
  int exitCode = -1;  // -1 when the child was killed by a signal
};

ChildResult RunInChild(const std::function<void()>& body, const std::string& input = {});

// The source lines `addr2line -i` gives for a location of a run-time error report, one
// "file:line" for each function inlined there.
std::string SourceLinesOf(const std::string& location);

// The location in a report "Runtime error N at LOCATION.\r\n", or "" when it is not one.
std::string ReportLocation(const std::string& out, int code);
