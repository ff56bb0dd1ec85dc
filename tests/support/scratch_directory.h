// A fresh directory for one test's files, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <process.h>
#endif
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>

class ScratchDirectory {
 public:
  // Who may enter the directory: only this user (in the test's temporary directory), or every
  // user (for a program run as another user, which must reach it through every directory above
  // it, so it is made in the first temporary directory that allows that).
  enum class Reach { Owner, Everyone };

  // (Windows has no other users that a test runs as: there the directory is the owner's.)
  explicit ScratchDirectory(const std::string& prefix, Reach reach = Reach::Owner) {
    if (reach == Reach::Owner || IsWindows) {
      Make(::testing::TempDir(), prefix);
      return;
    }
    const char* tmpdir = getenv("TMPDIR");
    for (const char* base : {tmpdir, "/tmp", "/var/tmp", "/dev/shm"}) {
      if (base == nullptr || !EveryoneCanSearch(base) || access(base, W_OK) != 0) continue;
      Make(std::string(base) + "/", prefix);
      if (!path_.empty()) {
        std::filesystem::permissions(
            path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                       std::filesystem::perms::others_exec);
        return;
      }
    }
  }

  ~ScratchDirectory() {
    if (path_.empty()) return;
    // Directories a test closed, even to their owner, are opened again so they can be removed.
    OpenSubdirectories(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::string& Path() const { return path_; }

 private:
#if defined(_WIN32)
  static constexpr bool IsWindows = true;

  // A name no file has yet, from the process and a random number, as mkdtemp makes one.
  void Make(const std::string& base, const std::string& prefix) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string candidate = base + prefix + "_" + std::to_string(_getpid()) + "_" +
                                    std::to_string(random() % 1000000);
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error) && !error) path_ = candidate;
    }
  }

  static bool EveryoneCanSearch(const std::filesystem::path&) {
    return false;
  }
#else
  static constexpr bool IsWindows = false;

  void Make(const std::string& base, const std::string& prefix) {
    std::string pattern = base + prefix + "_XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }

  // The directory and every one above it let other users pass through.
  static bool EveryoneCanSearch(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::path at = std::filesystem::canonical(directory, error);
    if (error) return false;
    for (;;) {
      struct stat status {};
      if (stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
      if (at == at.root_path()) return true;
      at = at.parent_path();
    }
  }
#endif

  // Each directory is opened before its contents are visited.
  static void OpenSubdirectories(const std::filesystem::path& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, error);
      OpenSubdirectories(entry.path());
    }
  }

  std::string path_;
};
