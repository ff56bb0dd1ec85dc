/*
 * Swaps the process's standard descriptors for a pipe or a temporary file and puts the saved
 * duplicates back on destruction. Objects of one kind must therefore end in the reverse order of
 * their creation.
 */
#include "tests/pc/redirect.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Small inputs fit the pipe, so they are written whole before anything reads them.
int PipeHolding(std::string_view bytes) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  // With no writer left, a reader gets end of file after the bytes instead of blocking.
  close(ends[1]);
  return ends[0];
}

void Replace(int fd, int with) {
  dup2(with, fd);
  close(with);
}

}  // namespace

StandardInput::StandardInput(std::string_view bytes) : saved_(dup(STDIN_FILENO)) {
  Replace(STDIN_FILENO, PipeHolding(bytes));
}

StandardInput::~StandardInput() {
  Replace(STDIN_FILENO, saved_);
}

CapturedOutput::CapturedOutput() : saved_(dup(STDOUT_FILENO)), file_(std::tmpfile()) {
  // Text still buffered belongs to the old output, so it must leave before the descriptor changes.
  std::fflush(stdout);
  dup2(fileno(file_), STDOUT_FILENO);
}

CapturedOutput::~CapturedOutput() {
  Replace(STDOUT_FILENO, saved_);
  std::fclose(file_);
}

std::string CapturedOutput::Text() const {
  std::string text;
  char chunk[4096];
  ssize_t length = 0;
  off_t at = 0;
  // pread keeps its own position; moving the offset shared with stdout would misplace later
  // writes.
  while ((length = pread(fileno(file_), chunk, sizeof chunk, at)) > 0) {
    text.append(chunk, static_cast<size_t>(length));
    at += length;
  }
  return text;
}

void ConsoleToStandardError() {
  dup2(STDERR_FILENO, STDOUT_FILENO);
}
