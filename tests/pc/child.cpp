#include "tests/pc/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/run_time_error.h"

namespace {

constexpr unsigned ChildSeconds = 20;  // a child that hangs is killed, and the test fails

void Redirect(int from, int to) {
  dup2(from, to);
  close(from);
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t length = 0;
  while ((length = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, length);
  return text;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body, const std::string& input) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  // Small inputs fit the pipe; the child sees their end at once.
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
  close(in[1]);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    Redirect(in[0], STDIN_FILENO);
    Redirect(out[1], STDOUT_FILENO);
    alarm(ChildSeconds);
    body();
    std::fflush(nullptr);
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  ChildResult result;
  result.out = ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string SourceLinesOf(const std::string& location) {
  // The path the executable was started by, as it sees it: under an emulator, /proc/PID/exe is
  // the emulator.
  char path[4096] = {};
  // readlink adds no terminator, so the zeroed array and the byte held back supply it.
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
  // The report must open the output and carry an eight-character location; anything else gives an
  // empty string.
  if (report.code != code || report.start != 0 || report.locationLength != 8) return {};
  return out.substr(report.location, report.locationLength);
}
