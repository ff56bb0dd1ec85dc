// Writing on Windows, through the C library's descriptors (in binary mode: pc/host/terminal
// sets the standard streams so). There are no signals to interrupt a write.
#include <io.h>

#include <climits>
#include <cstdio>

#include "pc/host/write_all.h"

bool PcWriteAll(int fd, const void* bytes, size_t size) {
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    const int written = _write(fd, next, chunk);
    if (written <= 0) return false;
    next += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Windows has no pwrite on a descriptor: the file's offset is moved there and back.
bool PcWriteAllAt(int fd, const void* bytes, size_t size, uint64_t offset) {
  const __int64 before = _lseeki64(fd, 0, SEEK_CUR);
  if (before < 0 || _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  const bool written = PcWriteAll(fd, bytes, size);
  return _lseeki64(fd, before, SEEK_SET) >= 0 && written;
}
