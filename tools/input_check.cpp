#include "tools/input_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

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

// The bytes a PLY property takes at least: in binary its type's size (a list's, its count's);
// in ASCII a digit and a blank.
uint64_t PropertyBytes(const std::string& type, bool ascii) {
  if (ascii) return 2;
  for (const char* one : {"char", "uchar", "int8", "uint8"}) {
    if (type == one) return 1;
  }
  for (const char* two : {"short", "ushort", "int16", "uint16"}) {
    if (type == two) return 2;
  }
  return type == "double" || type == "float64" ? 8 : 4;
}

// The least length a PLY's header allows: the header, and for each element the bytes of its
// properties; 0 when the header is not read whole.
uint64_t PlyLeastLength(int fd) {
  std::string header(65536, '\0');
  const ssize_t got = pread(fd, header.data(), header.size(), 0);
  if (got <= 0) return 0;
  header.resize(static_cast<size_t>(got));
  const size_t end = header.find("end_header");
  if (!header.starts_with("ply") || end == std::string::npos) return 0;
  const size_t body = header.find('\n', end);
  if (body == std::string::npos) return 0;
  std::istringstream lines(header.substr(0, body));
  std::string line;
  bool ascii = false;
  uint64_t length = body + 1, count = 0, bytes = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word, type;
    words >> word;
    if (word == "format") {
      words >> type;
      ascii = type == "ascii";
    } else if (word == "element") {
      length += count * bytes;
      words >> type >> count;
      bytes = 0;
    } else if (word == "property") {
      words >> type;
      if (type == "list") words >> type;
      bytes += PropertyBytes(type, ascii);
    }
  }
  return length + count * bytes;
}

// The length the header says: a .glb's at byte 8; a binary STL's is 84 bytes and 50 a triangle
// (one that begins "solid" is read as text, whose length nothing says); a PLY's at least what
// its counts of elements take. 0 when unknown.
uint64_t DeclaredLength(int fd, const std::string& path) {
  unsigned char header[84];
  const ssize_t got = pread(fd, header, sizeof header, 0);
  if (got >= 12 && std::memcmp(header, "glTF", 4) == 0) return LittleEndian32(header + 8);
  if (got == 84 && EndsWith(path, ".stl") && std::memcmp(header, "solid", 5) != 0) {
    return 84 + 50 * static_cast<uint64_t>(LittleEndian32(header + 80));
  }
  if (EndsWith(path, ".ply")) return PlyLeastLength(fd);
  return 0;
}

}  // namespace

void CheckInput(const std::string& path) {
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
  if (declared > size) {
    if (EndsWith(path, ".ply")) {
      throw BadFile(path,
                    "is truncated or its counts are wrong: the counts of its header need at "
                    "least " +
                        std::to_string(declared) + " bytes, and it holds " + std::to_string(size));
    }
    throw BadFile(path, "is truncated: its header says " + std::to_string(declared) +
                            " bytes, and it holds " + std::to_string(size));
  }
}
