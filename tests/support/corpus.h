// The real exports beside the checkout (../shared/asc-corpus), which a clone on its own lacks:
// the tests that read them run when they are there and skip, saying what is missing, when not.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/file_contents.h"

// Empty when the corpus directory is there; otherwise the line a skipped test gives.
inline std::string CorpusMissing(const std::string& directory) {
  std::error_code error;
  if (std::filesystem::is_directory(Utf8Path(directory), error)) return "";
  return "no corpus of real .asc files at " + directory;
}
