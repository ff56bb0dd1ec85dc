// Standard input and output of the test process itself, redirected for the life of the object,
// so that the parts of the PC that read keys or write the console run in-process.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Standard input from a pipe that holds `bytes` and then ends.
class StandardInput {
 public:
  explicit StandardInput(std::string_view bytes);
  ~StandardInput();
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

 private:
  int saved_;
};

// Standard output into a file, which Text() reads back.
class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::string Text() const;

 private:
  int saved_;
  FILE* file_;
};

// In a death test's child: the console's standard output goes where the death test reads.
void ConsoleToStandardError();
