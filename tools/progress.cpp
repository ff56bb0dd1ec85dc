/*
 * Keeps one status line on standard error current: Stage, Tick and an optional ticker thread all
 * redraw it through Draw, with one mutex guarding the text they share.
 */
#include "tools/progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(std::string file, std::string place)
    : file_(std::move(file)),
      place_(std::move(place)),
      start_(std::chrono::steady_clock::now()),
      terminal_(isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
  if (ticker_.joinable()) {
    {
      // Without the lock the ticker could test the flag, miss the wake-up and sleep out its 100
      // ms.
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    ticker_.join();
  }
  Clear();
}

void Progress::Stage(const char* what) {
  const std::lock_guard lock(mutex_);
  // Only the pointer is kept, so the text must outlive its use, as a literal does.
  stage_ = what;
  Draw();
}

void Progress::Tick() {
  const std::lock_guard lock(mutex_);
  Draw();
}

void Progress::KeepTicking() {
  if (!terminal_ || ticker_.joinable()) return;
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex, which lets Stage, Tick and Clear in between redraws.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
      Draw();
    }
  });
}

void Progress::Clear() {
  const std::lock_guard lock(mutex_);
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

void Progress::Draw() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (!terminal_ || (place_.empty() && seconds < 1.0)) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s... %.0f s", stage_, seconds);
  // Whole seconds change about once in ten ticks; the other ticks write nothing.
  if (shown_ && drawn_ == line) return;
  drawn_ = line;
  const std::string which = place_.empty() ? file_ : place_ + " " + file_;
  std::fprintf(stderr, "\rascconv: %s: %s\033[K", which.c_str(), line);
  std::fflush(stderr);
  shown_ = true;
}
