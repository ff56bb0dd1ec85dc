// A signal that ends the program (Ctrl+C, a hang-up, a kill, a fault) removes the private
// directory first: the handler unlinks the few names that the exporters write there. SIGKILL
// leaves it behind; its name holds its owner's process number, and the next conversion into
// the same directory removes those whose owner has ended.
#include "tools/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pc/host/write_all.h"
#include "tools/failure.h"
#include "tools/scene_export.h"

namespace fs = std::filesystem;

namespace {

// What the interruption handler removes: the files, then the directory; plain storage, since
// the handler may only make system calls.
constexpr int MaxCleanupPaths = 6;
constexpr size_t MaxCleanupPath = 4096;
char cleanupPaths[MaxCleanupPaths][MaxCleanupPath];
volatile sig_atomic_t cleanupCount = 0;
pid_t cleanupOwner = 0;  // a child process inherits the handler, but the files are not its own

// The signals that end the program: from outside, and the faults.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS};

void OnEndingSignal(int signal) {
  if (getpid() == cleanupOwner) {
    for (int i = 0; i < cleanupCount - 1; ++i) unlink(cleanupPaths[i]);
    if (cleanupCount > 0) rmdir(cleanupPaths[cleanupCount - 1]);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void SetCleanup(const std::vector<std::string>& paths) {
  cleanupCount = 0;
  int count = 0;
  for (const std::string& path : paths) {
    if (path.size() >= MaxCleanupPath || count == MaxCleanupPaths) continue;
    std::memcpy(cleanupPaths[count], path.c_str(), path.size() + 1);
    ++count;
  }
  cleanupCount = count;
  cleanupOwner = getpid();
  for (const int signal : EndingSignals) std::signal(signal, count > 0 ? OnEndingSignal : SIG_DFL);
}

std::string Cause(int error) {
  return std::strerror(error);
}

void WriteAll(int fd, const std::string& text, const std::string& name) {
  if (!PcWriteAll(fd, text.data(), text.size()))
    throw BadFile(name, "cannot write: " + Cause(errno));
}

// `.NAME.ascconv-PID-XXXXXX`: the private directory of `name`'s conversion by process PID.
std::string PrivatePrefix(const std::string& name) {
  return "." + name + ".ascconv-";
}

// The directories of `name` left by conversions that were killed: their owner (a process of
// this user) has ended. A directory of another user, or of a process that runs, stays.
void RemoveLeftovers(const fs::path& parent, const std::string& name) {
  const std::string prefix = PrivatePrefix(name);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    const std::string entryName = entry.path().filename().string();
    if (!entryName.starts_with(prefix)) continue;
    const std::string rest = entryName.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) {
      continue;
    }
    const pid_t owner = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    struct stat status;
    if (lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid() || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) {
      continue;
    }
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace

OutputPlace::OutputPlace(const std::string& output) : output_(output) {
  struct stat status;
  if (stat(output.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw BadFile(output, "is a directory");
  }
  const fs::path path(output);
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  RemoveLeftovers(parent, path.filename().string());
  std::string pattern =
      (parent / (PrivatePrefix(path.filename().string()) + std::to_string(getpid()) + "-XXXXXX"))
          .string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw BadFile(output, "cannot write in " + parent.string() + ": " + Cause(errno));
  }
  directory_ = pattern;
  workPath_ = (fs::path(directory_) / path.filename()).string();
  const fs::path bin = fs::path(workPath_).replace_extension(".bin");
  const fs::path dir(directory_);
  SetCleanup({workPath_, bin.string(), (dir / GltfWorkName).string(),
              (dir / GltfWorkBuffer).string(), directory_});
}

OutputPlace::~OutputPlace() {
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
  SetCleanup({});
}

void OutputPlace::Write(const std::string& text) const {
  FILE* file = std::fopen(workPath_.c_str(), "wb");
  if (file == nullptr) throw BadFile(output_, "cannot write: " + Cause(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    throw BadFile(output_, "cannot write: " + Cause(written ? errno : error));
  }
}

void OutputPlace::Publish() {
  const fs::path destination =
      fs::path(output_).has_parent_path() ? fs::path(output_).parent_path() : fs::path(".");
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_)) {
    if (entry.path() != fs::path(workPath_)) files.push_back(entry.path());
  }
  files.push_back(workPath_);
  for (const fs::path& file : files) {
    const fs::path target = destination / file.filename();
    if (std::rename(file.c_str(), target.c_str()) != 0) {
      throw BadFile(target.string(), "cannot be replaced: " + Cause(errno));
    }
  }
  rmdir(directory_.c_str());
}

void WriteStandardOutput(const std::string& text) {
  WriteAll(STDOUT_FILENO, text, "standard output");
}
