// Progress on a terminal: once a conversion has taken a second, one line on standard error
// tells what it is doing and for how long, redrawn in place and cleared at the end.
#pragma once

#include <chrono>
#include <string>

class Progress {
 public:
  explicit Progress(std::string file);
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // What the conversion does from now on, such as "reading" or "simplifying".
  void Stage(const char* what);

  // Redraws the line if it is shown.
  void Tick();

  // Clears the line, so that a report can follow.
  void Clear();

 private:
  std::string file_;
  const char* stage_ = "";
  std::chrono::steady_clock::time_point start_;
  bool terminal_;
  bool shown_ = false;
};
