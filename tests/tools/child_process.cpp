/*
 * Finds a process's child through /proc and reaps a child within a time limit, both by polling
 * with sleeps.
 */
#include "tests/tools/child_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// 500 tries, 10 ms apart, wait about five seconds.
constexpr int Tries = 500;
constexpr auto Pause = std::chrono::milliseconds(10);

}  // namespace

pid_t ChildOf(pid_t parent) {
  // Whole lines are compared, so parent 12 does not match 123.
  const std::string wanted = "PPid:\t" + std::to_string(parent);
  for (int tries = 0; tries < Tries; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      // A process that has gone yields no lines and is skipped.
      std::ifstream status(entry.path() / "status");
      for (std::string line; std::getline(status, line);) {
        if (line == wanted) return std::stoi(name);
      }
    }
    std::this_thread::sleep_for(Pause);
  }
  return 0;
}

bool EndsSoon(pid_t child, int& status) {
  for (int tries = 0; tries < Tries; ++tries) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(Pause);
  }
  // The blocking wait after SIGKILL leaves no zombie and still fills status.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}
