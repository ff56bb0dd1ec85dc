// Progress on a terminal: once a conversion has taken a second, or at once for one of several,
// one line on standard error tells which, what it is doing and for how long, redrawn in place
// and cleared at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Progress {
 public:
  // `place` is the conversion's among several, such as "[2/5]", or empty for a single one.
  Progress(std::string file, std::string place);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // What the conversion does from now on, such as "reading" or "simplifying".
  void Stage(const char* what);

  // Redraws the line if it is due.
  void Tick();

  // From now on a thread of its own redraws the line ten times a second, through work that
  // does not call Tick. Not before the reading's child process has been started: a process
  // with threads should not fork.
  void KeepTicking();

  // Clears the line, so that a report can follow.
  void Clear();

 private:
  void Draw();  // with the lock held

  std::string file_;
  std::string place_;
  const char* stage_ = "";
  std::chrono::steady_clock::time_point start_;
  bool terminal_;
  bool shown_ = false;
  std::string drawn_;  // the stage and time last drawn
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread ticker_;
};
