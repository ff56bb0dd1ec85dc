// Where the output goes: a private directory beside it, whose files are renamed into place
// only when all of them are written, so that a failure leaves no partial file and never
// replaces a good one; or standard output.
#pragma once

#include <string>

class OutputPlace {
 public:
  // Makes the directory beside `output` at once, so that a place that cannot be written is
  // reported before any work; throws Failure.
  explicit OutputPlace(const std::string& output);
  ~OutputPlace();
  OutputPlace(const OutputPlace&) = delete;
  OutputPlace& operator=(const OutputPlace&) = delete;

  // The path to write: the output's own name inside the private directory.
  const std::string& WorkPath() const { return workPath_; }

  // Writes `text` to the work path.
  void Write(const std::string& text) const;

  // Moves every file written into the output's directory, the output itself last.
  void Publish();

 private:
  std::string output_;
  std::string directory_;  // the private one
  std::string workPath_;
};

// Writes `text` to standard output; throws Failure.
void WriteStandardOutput(const std::string& text);
