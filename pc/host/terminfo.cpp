// Reads the compiled terminfo entry (term(5)): a header of six little-endian 16-bit counts, the
// names, the booleans, the numbers (16-bit, or 32-bit in the extended format), the offsets of
// the strings into the string table, and the table.
#include "pc/host/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

constexpr int LegacyMagic = 0432;     // numbers of 16 bits
constexpr int ExtendedMagic = 01036;  // numbers of 32 bits
constexpr int HeaderBytes = 12;
constexpr int ClearScreenIndex = 5;       // clear_screen among the standard strings
constexpr size_t LargestEntry = 1 << 16;  // far above any real entry

int Short(const std::vector<uint8_t>& entry, size_t at) {
  return static_cast<int16_t>(entry[at] | entry[at + 1] << 8);
}

// A name that could leave the database's directories is no terminal's.
bool IsPlainName(std::string_view term) {
  return !term.empty() && term.find('/') == std::string_view::npos && term != "." && term != "..";
}

// Only a regular file of at most LargestEntry bytes is read: a FIFO, a device or a huge file
// under the terminal's name is no entry. It is opened without waiting, as a FIFO would wait for
// a writer, and looked at again once open, in case it was replaced meanwhile.
std::vector<uint8_t> ReadEntry(const std::string& path) {
  std::vector<uint8_t> entry;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return entry;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return entry;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<uint64_t>(status.st_size) <= LargestEntry) {
    entry.resize(LargestEntry + 1);
    size_t length = 0;
    ssize_t got = 0;
    while (length < entry.size() &&
           ((got = read(fd, entry.data() + length, entry.size() - length)) > 0 ||
            (got < 0 && errno == EINTR))) {
      if (got > 0) length += static_cast<size_t>(got);
    }
    entry.resize(got < 0 || length > LargestEntry ? 0 : length);
  }
  close(fd);
  return entry;
}

// The entry in a database directory, filed under its first letter (or, as on macOS, the
// letter's code in hexadecimal).
std::vector<uint8_t> FindIn(const std::string& directory, const std::string& term) {
  if (directory.empty()) return {};
  static constexpr char Hex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  for (const std::string& folder :
       {std::string(1, term[0]), std::string{Hex[first >> 4], Hex[first & 15]}}) {
    std::vector<uint8_t> entry = ReadEntry(directory + "/" + folder + "/" + term);
    if (!entry.empty()) return entry;
  }
  return {};
}

// The directories of a list such as TERMINFO_DIRS, separated by colons; an empty one stands for
// the system's.
std::vector<std::string> Directories(const char* list) {
  static const char* const System[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> found;
  std::string_view rest = list;
  for (;;) {
    const size_t colon = rest.find(':');
    const std::string_view one = rest.substr(0, colon);
    if (one.empty()) {
      found.insert(found.end(), std::begin(System), std::end(System));
    } else {
      found.emplace_back(one);
    }
    if (colon == std::string_view::npos) return found;
    rest.remove_prefix(colon + 1);
  }
}

std::vector<uint8_t> FindEntry(const std::string& term) {
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO")) directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"))
    directories.push_back(std::string(home) + "/.terminfo");
  const char* list = std::getenv("TERMINFO_DIRS");
  for (const std::string& directory : Directories(list != nullptr ? list : "")) {
    directories.push_back(directory);
  }
  for (const std::string& directory : directories) {
    std::vector<uint8_t> entry = FindIn(directory, term);
    if (!entry.empty()) return entry;
  }
  return {};
}

// Delays such as $<5> or $<2.5*/> are for terminals that need time, not characters to send.
std::string WithoutPadding(std::string_view capability) {
  std::string sequence;
  while (!capability.empty()) {
    const size_t start = capability.find("$<");
    const size_t end = start == std::string_view::npos ? start : capability.find('>', start);
    if (end == std::string_view::npos) {
      sequence += capability;
      break;
    }
    sequence += capability.substr(0, start);
    capability.remove_prefix(end + 1);
  }
  return sequence;
}

// The string capability `index` of a compiled entry; empty when it is absent or the entry is
// not one.
std::string StringCapability(const std::vector<uint8_t>& entry, int index) {
  if (entry.size() < HeaderBytes) return {};
  const int magic = Short(entry, 0);
  if (magic != LegacyMagic && magic != ExtendedMagic) return {};
  const int namesSize = Short(entry, 2);
  const int booleans = Short(entry, 4);
  const int numbers = Short(entry, 6);
  const int strings = Short(entry, 8);
  const int tableSize = Short(entry, 10);
  if (namesSize < 0 || booleans < 0 || numbers < 0 || strings <= index || tableSize < 0) return {};
  size_t at = HeaderBytes + namesSize + booleans;
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<size_t>(numbers) * (magic == ExtendedMagic ? 4 : 2);
  const size_t table = at + static_cast<size_t>(strings) * 2;
  if (table + tableSize > entry.size()) return {};
  const int offset = Short(entry, at + static_cast<size_t>(index) * 2);
  if (offset < 0 || offset >= tableSize) return {};
  const auto* text = reinterpret_cast<const char*>(entry.data() + table + offset);
  const size_t length = strnlen(text, static_cast<size_t>(tableSize - offset));
  if (offset + length == static_cast<size_t>(tableSize)) return {};  // no terminating NUL
  return WithoutPadding({text, length});
}

}  // namespace

std::string PcTerminalClearSequence(const char* term) {
  if (term == nullptr || !IsPlainName(term)) return {};
  return StringCapability(FindEntry(term), ClearScreenIndex);
}
