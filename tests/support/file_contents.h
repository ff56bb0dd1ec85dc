// The tests' files: a name in UTF-8 as a path that every host takes whole, a file opened by such
// a path, a file's bytes, and a folder's names.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A name in UTF-8, as the build gives the tests their folders, as a path: on Windows its wide
// form, where a narrow name is read in the ANSI code page, which loses the letters beyond it.
inline std::filesystem::path Utf8Path(std::string_view name) {
  return {std::u8string(name.begin(), name.end())};
}

// The file at `path` opened as std::fopen opens one, with `mode` (ASCII); nullptr when it
// cannot be.
inline std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

// The whole file, byte for byte; empty where it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names in a folder, in UTF-8, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}
