// Every name is resolved with realpath and must then lie below one of the folders (a name that is
// not there is tried once more with its URI escapes decoded, and as the absolute name that
// assimp may have put the folder before); the file is
// looked at with lstat before it is opened (so that opening has no effect on a device), opened with
// O_NOFOLLOW and O_NONBLOCK (a FIFO put there meanwhile cannot hang the reading) and checked again
// with fstat.
#include "tools/confined_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <assimp/MemoryIOWrapper.h>
#include <assimp/IOStream.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// A name with a URI scheme, such as "file:///etc/passwd" or "http://host/x.bin", wherever in
// the name assimp put it (after the folder, for a glTF buffer).
bool HasScheme(const std::string& name) {
  return name.find("://") != std::string::npos;
}

// A name as a URI gives it (a glTF's buffers and images), its %XX escapes decoded, which
// assimp passes on as written; empty when an escape is malformed or stands for NUL.
std::string PercentDecoded(const std::string& name) {
  std::string decoded;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      decoded += name[i];
      continue;
    }
    if (i + 2 >= name.size() || std::isxdigit(static_cast<unsigned char>(name[i + 1])) == 0 ||
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) == 0) {
      return {};
    }
    const char byte = static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
    if (byte == '\0') return {};
    decoded += byte;
    i += 2;
  }
  return decoded;
}

// Material libraries and pictures: the conversion keeps positions and faces only.
bool UnusedByConversion(const std::string& name) {
  constexpr std::array<std::string_view, 16> unused = {
      ".mtl",  ".png",  ".jpg", ".jpeg", ".tga",  ".bmp", ".dds", ".ktx",
      ".ktx2", ".webp", ".gif", ".tif",  ".tiff", ".hdr", ".exr", ".psd"};
  std::string lower = std::filesystem::path(name).extension().string();
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(unused.begin(), unused.end(), lower) != unused.end();
}

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// A read-only stream over a file descriptor of ours.
class FileStream : public Assimp::IOStream {
 public:
  FileStream(int fd, size_t size) : fd_(fd), size_(size) {}
  ~FileStream() override { close(fd_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0 || count == 0) return 0;
    auto* into = static_cast<char*>(buffer);
    const size_t wanted = size * count;
    size_t done = 0;
    while (done < wanted) {
      const ssize_t got = read(fd_, into + done, wanted - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done / size;
  }
  size_t Write(const void* /*buffer*/, size_t /*size*/, size_t /*count*/) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    const int whence = origin == aiOrigin_SET   ? SEEK_SET
                       : origin == aiOrigin_CUR ? SEEK_CUR
                                                : SEEK_END;
    return lseek(fd_, static_cast<off_t>(offset), whence) < 0 ? aiReturn_FAILURE : aiReturn_SUCCESS;
  }
  size_t Tell() const override {
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<size_t>(at);
  }
  size_t FileSize() const override { return size_; }
  void Flush() override {}

 private:
  int fd_;
  size_t size_;
};

}  // namespace

ConfinedIOSystem::ConfinedIOSystem(const std::string& model,
                                   const std::vector<std::string>& allowed) {
  const std::string resolved = Resolved(model);
  if (!model.empty()) {
    folders_.push_back(
        std::filesystem::path(resolved.empty() ? model : resolved).parent_path().string());
  }
  for (const std::string& folder : allowed) {
    const std::string real = Resolved(folder);
    if (!real.empty()) folders_.push_back(real);
  }
  for (std::string& folder : folders_) {
    if (!folder.ends_with('/')) folder += '/';
  }
}

bool ConfinedIOSystem::Inside(const std::string& path) const {
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const std::string& folder) { return path.starts_with(folder); });
}

std::string ConfinedIOSystem::Allowed(const char* file) const {
  const std::string name = file == nullptr ? "" : file;
  const auto refuse = [&] {
    Refuse(name);
    return std::string();
  };
  if (name.empty() || HasScheme(name)) return refuse();
  struct stat status;
  std::string path = name;
  if (lstat(path.c_str(), &status) != 0) {
    // Not there as written: perhaps as a URI means it.
    path = PercentDecoded(name);
    if (path.empty() || path == name || lstat(path.c_str(), &status) != 0) {
      // assimp puts the model's folder before an absolute name (a buffer at /dev/zero): where
      // that name is there, it is what the model names, and it lies outside.
      const std::string folder = folders_.empty() ? std::string() : folders_.front();
      const bool absolute = !folder.empty() && name.starts_with(folder) &&
                            name.size() > folder.size() && name[folder.size()] == '/';
      if (absolute && lstat(name.c_str() + folder.size(), &status) == 0) {
        Refuse(name.substr(folder.size()));
      }
      return {};
    }
  }
  const std::string resolved = Resolved(path);
  if (resolved.empty() || !Inside(resolved)) return refuse();
  if (lstat(resolved.c_str(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode)) return refuse();
  return resolved;
}

void ConfinedIOSystem::Refuse(const std::string& name) const {
  if (UnusedByConversion(name)) {
    if (std::find(skipped_.begin(), skipped_.end(), name) == skipped_.end())
      skipped_.push_back(name);
    return;
  }
  if (refused_.empty()) refused_ = name.empty() ? "(a file without a name)" : name;
}

void ConfinedIOSystem::ReadInstead(const std::string& path, const std::string* bytes) {
  replaced_ = Resolved(path);
  replacement_ = bytes;
}

bool ConfinedIOSystem::Exists(const char* file) const {
  return !Allowed(file).empty();
}

Assimp::IOStream* ConfinedIOSystem::Open(const char* file, const char* mode) {
  if (mode != nullptr && std::string(mode).find_first_of("wa+") != std::string::npos) {
    Refuse(file == nullptr ? "" : file);
    return nullptr;
  }
  const std::string path = Allowed(file);
  if (path.empty()) return nullptr;
  if (replacement_ != nullptr && path == replaced_) {
    return new Assimp::MemoryIOStream(reinterpret_cast<const uint8_t*>(replacement_->data()),
                                      replacement_->size());
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    Refuse(path);
    return nullptr;
  }
  fcntl(fd, F_SETFL, 0);  // reads of a regular file never block: back to plain reads
  return new FileStream(fd, static_cast<size_t>(status.st_size));
}

void ConfinedIOSystem::Close(Assimp::IOStream* stream) {
  delete stream;
}
