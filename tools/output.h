// Where a conversion's output goes: the file it names, and beside a .gltf its .bin, each put
// under its name whole or not at all (pc/host/publish.h), the .bin first; or standard output.
#pragma once

#include <string>

#include "pc/host/publish.h"
#include "tools/scene_export.h"

class OutputFiles {
 public:
  // Opens the files at once, so that a place that cannot be written is reported before any
  // work; throws Failure. `buffer` is the .bin's path, empty for none.
  OutputFiles(const std::string& output, const std::string& buffer);
  // What was not published goes.
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes the files and puts them under their names; throws Failure.
  void Publish(const ExportedFiles& files);

 private:
  struct One {
    std::string path;
    HostPublishedFile file;
  };
  static void Open(One& one);
  static void Write(One& one, const std::string& bytes);
  static void Close(One& one);

  One model_;
  One buffer_;
};

// Writes `text` to standard output; throws Failure.
void WriteStandardOutput(const std::string& text);
