#include "tools/progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(std::string file)
    : file_(std::move(file)),
      start_(std::chrono::steady_clock::now()),
      terminal_(isatty(STDERR_FILENO) != 0) {}

void Progress::Stage(const char* what) {
  stage_ = what;
  Tick();
}

void Progress::Tick() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (!terminal_ || seconds < 1.0) return;
  std::fprintf(stderr, "\rascconv: %s: %s... %.0f s\033[K", file_.c_str(), stage_, seconds);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}
