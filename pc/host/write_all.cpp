#include "pc/host/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace {

// `at` is the file offset to write at, or negative to write at the file's own.
bool WriteEvery(int fd, const void* bytes, size_t size, off_t at) {
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t written = at < 0 ? write(fd, next, size) : pwrite(fd, next, size, at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    size -= static_cast<size_t>(written);
    if (at >= 0) at += written;
  }
  return true;
}

}  // namespace

bool PcWriteAll(int fd, const void* bytes, size_t size) {
  return WriteEvery(fd, bytes, size, -1);
}

bool PcWriteAllAt(int fd, const void* bytes, size_t size, uint64_t offset) {
  return WriteEvery(fd, bytes, size, static_cast<off_t>(offset));
}
