// The clear sequence read from compiled terminfo entries: entries made here, in a database of
// the test's own named by TERMINFO, and the system's own for dumb and xterm.
#include "pc/host/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr int Legacy = 0432;
constexpr int Extended = 01036;

void AppendShort(std::string& bytes, int value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

// A compiled entry whose string capability 5 (clear_screen) is `clear`, or absent; before it
// stand five other strings, and an odd count of names and booleans, so that the padding byte
// before the numbers is needed.
std::string CompiledEntry(int magic, const std::optional<std::string>& clear) {
  const std::string names = "prueba|terminal de prueba";  // 25 bytes and a NUL
  const int booleans = 3;
  const int numbers = 2;
  std::string table = "\x1b[A";
  table += '\0';
  const int clearOffset = clear ? static_cast<int>(table.size()) : -1;
  if (clear) table += *clear + '\0';
  std::string bytes;
  for (const int count : {magic, static_cast<int>(names.size()) + 1, booleans, numbers, 6,
                          static_cast<int>(table.size())}) {
    AppendShort(bytes, count);
  }
  bytes += names + '\0';
  bytes += std::string(booleans, '\1');
  bytes += '\0';  // to an even offset
  bytes += std::string(numbers * (magic == Extended ? 4 : 2), '\x50');
  for (const int offset : {0, -1, -1, -1, -2, clearOffset}) AppendShort(bytes, offset);
  return bytes + table;
}

class TerminfoTest : public testing::Test {
 protected:
  void SetUp() override { setenv("TERMINFO", database_.Path().c_str(), 1); }
  void TearDown() override { unsetenv("TERMINFO"); }

  void Install(const std::string& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(database_.Path()) / folder);
    std::ofstream(fs::path(database_.Path()) / folder / name, std::ios::binary) << bytes;
  }

  fs::path Under(const std::string& relative) const {
    return fs::path(database_.Path()) / relative;
  }

 private:
  ScratchDirectory database_{"terminfo"};
};

TEST_F(TerminfoTest, TheClearStringOfTheEntryWithoutItsPadding) {
  struct Case {
    const char* name;
    std::string folder;
    std::string bytes;
    std::string sequence;
  } const cases[] = {
      {"legacy", "l", CompiledEntry(Legacy, "\x1b[H\x1b[2J"), "\x1b[H\x1b[2J"},
      {"extended", "e", CompiledEntry(Extended, "\x1b[H\x1b[2J"), "\x1b[H\x1b[2J"},
      {"padded", "p", CompiledEntry(Legacy, "\x1b[H$<2.5*/>\x1b[J$<50>"), "\x1b[H\x1b[J"},
      {"hexadecimal-folder", "68", CompiledEntry(Legacy, "\x0c"), "\x0c"},
      {"no-clear", "n", CompiledEntry(Legacy, std::nullopt), ""},
      {"truncated", "t", CompiledEntry(Legacy, "\x1b[2J").substr(0, 40), ""},
      {"not-an-entry", "n", "# a text file\n", ""},
  };
  for (const Case& c : cases) {
    Install(c.folder, c.name, c.bytes);
    EXPECT_EQ(PcTerminalClearSequence(c.name), c.sequence) << c.name;
  }
}

// What stands under a terminal's name but is no entry is passed over at once, unread: a device
// that never ends, a FIFO that no one writes, a sparse file of 2 GB that begins as an entry.
// An entry padded up to the largest size allowed is still read; one byte more, and it is not.
TEST_F(TerminfoTest, OnlyARegularFileOfAnEntrysSizeIsRead) {
  const std::string entry = CompiledEntry(Legacy, "\x1b[2J");
  constexpr size_t Largest = 1 << 16;
  Install("z", "zero", "");
  fs::remove(Under("z/zero"));
  fs::create_symlink("/dev/zero", Under("z/zero"));
  Install("f", "fifo", "");
  fs::remove(Under("f/fifo"));
  ASSERT_EQ(mkfifo(Under("f/fifo").c_str(), 0600), 0);
  Install("h", "huge", entry);
  fs::resize_file(Under("h/huge"), uintmax_t{2} << 30);
  Install("l", "largest", entry + std::string(Largest - entry.size(), '\0'));
  Install("t", "too-large", entry + std::string(Largest + 1 - entry.size(), '\0'));
  struct Case {
    const char* term;
    const char* sequence;
  } const cases[] = {
      {"zero", ""}, {"fifo", ""}, {"huge", ""}, {"largest", "\x1b[2J"}, {"too-large", ""}};
  for (const Case& c : cases) EXPECT_EQ(PcTerminalClearSequence(c.term), c.sequence) << c.term;
}

TEST_F(TerminfoTest, NoSequenceForNoTerminalTypeOrAnUnknownOne) {
  Install("x", "x", CompiledEntry(Legacy, "\x1b[2J"));
  for (const char* term : {"", "no-existe", "../x/x", "x/x", "."}) {
    EXPECT_EQ(PcTerminalClearSequence(term), "") << term;
  }
  EXPECT_EQ(PcTerminalClearSequence(nullptr), "");
}

// The system's database (Debian's ncurses-base has both).
TEST(SystemTerminfo, DumbCannotClearAndXtermClearsWithItsSequence) {
  EXPECT_EQ(PcTerminalClearSequence("dumb"), "");
  EXPECT_EQ(PcTerminalClearSequence("xterm"), "\x1b[H\x1b[2J");
}

}  // namespace
