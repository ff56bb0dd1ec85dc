/*
 * Opens the path once and reads both status and header through that descriptor, so they describe
 * the same file. The descriptor is closed before any refusal is thrown. The refusals then run from
 * kind of file, to emptiness, to declared length.
 */
#include "tools/input_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tools/failure.h"

namespace {

// The casts come before the shifts: a byte of 128 or more, promoted to int, would overflow at <<
// 24.
uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool EndsWith(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = path[path.size() - n + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != extension[i]) {
      return false;
    }
  }
  return true;
}

// The length the header says: a .glb's at byte 8; a binary STL's is 84 bytes and 50 a triangle
// (one that begins "solid" is read as text, whose length nothing says). 0 when unknown.
uint64_t DeclaredLength(int fd, const std::string& path) {
  unsigned char header[84];
  const ssize_t got = pread(fd, header, sizeof header, 0);
  if (got >= 12 && std::memcmp(header, "glTF", 4) == 0) return LittleEndian32(header + 8);
  if (got == 84 && EndsWith(path, ".stl") && std::memcmp(header, "solid", 5) != 0) {
    // Two triangles give 84 + 50 * 2 = 184. In 64 bits even the largest count cannot overflow.
    return 84 + 50 * static_cast<uint64_t>(LittleEndian32(header + 80));
  }
  return 0;
}

}  // namespace

void CheckInput(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking here; it is refused below as not
  // regular.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw BadFile(path, std::strerror(errno));
  struct stat status;
  const bool known = fstat(fd, &status) == 0;
  const bool regular = known && S_ISREG(status.st_mode);
  const uint64_t declared = regular ? DeclaredLength(fd, path) : 0;
  close(fd);
  if (known && S_ISDIR(status.st_mode)) throw BadFile(path, "is a directory");
  if (!regular) throw BadFile(path, "is not a regular file");
  if (status.st_size == 0) throw BadFile(path, "is empty");
  const auto size = static_cast<uint64_t>(status.st_size);
  // Only a shortfall is refused: bytes beyond the declared length pass, and so does 0, the unknown
  // length.
  if (declared > size) {
    throw BadFile(path, "is truncated: its header says " + std::to_string(declared) +
                            " bytes, and it holds " + std::to_string(size));
  }
}
