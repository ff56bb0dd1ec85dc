/*
 * Runs a function in a child process and finds where a run-time error in it happened:
 * ReportLocation cuts the location out of the collected output, and SourceLinesOf has addr2line
 * turn it into source lines.
 */
#include "tests/support/child.h"

#include <unistd.h>

#include <cstdio>

#include "tests/support/run_program.h"
#include "tests/support/run_time_error.h"

ChildResult RunInChild(const std::function<void()>& body, const std::string& input) {
  const RunResult run = RunFunction(body, input);
  return {run.out, run.exitCode};
}

std::string SourceLinesOf(const std::string& location) {
  // The path the executable was started by, as it sees it: under an emulator, /proc/PID/exe is
  // the emulator.
  char path[4096] = {};
  // readlink writes no terminator, so reading one byte less than the zeroed buffer holds keeps a
  // zero at the end.
  if (readlink("/proc/self/exe", path, sizeof path - 1) < 0) return {};
  const std::string command = ADDR2LINE " -i -e '" + std::string(path) + "' 0x" + location;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char line[1024];
  while (fgets(line, sizeof line, pipe) != nullptr) text += line;
  pclose(pipe);
  return text;
}

std::string ReportLocation(const std::string& out, int code) {
  const RunTimeErrorReport report = FindRunTimeError(out);
  if (report.code != code || report.start != 0 || report.locationLength != 8) return {};
  return out.substr(report.location, report.locationLength);
}
