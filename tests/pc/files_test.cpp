/*
 * Checks how text files are split into lines, how failures end the program, when a path counts as
 * an existing file, and how program arguments are handed out. Tests on files write exact bytes
 * into a scratch directory and pass the path to the code under test; line tests read it back
 * through one shared PcTextFile. A failure ends the process, so those cases run as death tests,
 * which check both the exit code and the start of the printed report.
 */
#include "pc/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_user.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class PcFilesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running; with an empty dir_, Write would create
  // its files in the root directory.
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    dir_ = scratch_.Path();
  }

  // Writes the bytes to a file of the temporary directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader opens it. An existing file is truncated, so a loop can reuse one name.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  ScratchDirectory scratch_{"pc_files"};
  std::string dir_;
};

// Shared by the tests, so each must close it before the next opens it. A death test's child works
// on its own copy, and what it leaves open does not reach the parent.
PcTextFile file;

// Every line of the file, read as the loader reads: while the file is not at its end.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  // A line of full length leaves no room for a terminator, so the returned length alone bounds the
  // text; this also keeps zero bytes inside a line.
  char line[PcMaxLineLength];
  PcTextOpen(file, path.c_str());
  while (!PcTextEof(file)) lines.emplace_back(line, PcTextReadLine(file, line));
  PcTextClose(file);
  return lines;
}

TEST_F(PcFilesTest, LinesEndAtCrAtLfAndAtCrLf) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // CR LF is one line end, but LF CR is two: "a\n\rb" gives "a", "" and "b". The literals after
  // \x1a are split because a following "a" or "b" would be read as another hex digit.
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"lf after crlf", "a\r\n\nb", {"a", "", "b"}},
      {"lf then cr", "a\n\rb", {"a", "", "b"}},
      {"cr then crlf", "a\r\r\nb", {"a", "", "b"}},
      {"no final line end", "abc", {"abc"}},
      {"bytes kept", std::string("\xA3\t \0z", 5), {std::string("\xA3\t \0z", 5)}},
      {"ctrl-z ends the file",
       "a\x1a"
       "b\r\n",
       {"a"}},
      {"ctrl-z after a line end", "a\r\n\x1a", {"a"}},
      {"ctrl-z first",
       "\x1a"
       "a",
       {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Lines(Write("f", c.bytes)), ElementsAreArray(c.lines)) << c.name;
  }
}

TEST_F(PcFilesTest, LongLineKeepsItsFirst255Characters) {
  // The line has 255 + 45 = 300 characters. The 45 left over must be skipped, not returned as a
  // line of their own before "next".
  const std::string head(PcMaxLineLength, 'h');
  EXPECT_THAT(Lines(Write("f", head + std::string(45, 't') + "\r\nnext\r\n")),
              ElementsAre(head, "next"));
}

// The buffer holds 65536 bytes: lines that cross its edge read whole.
TEST_F(PcFilesTest, LinesReadAcrossBufferLoads) {
  // 65535 letters put CR in the last byte of the first load and LF in the first byte of the
  // second. Were the pair not joined across loads, an empty line would appear before "b".
  const std::string crBeforeEdge = std::string(PcTextBufferSize - 1, 'a') + "\r\nb";
  EXPECT_THAT(Lines(Write("cr", crBeforeEdge)),
              ElementsAre(std::string(PcMaxLineLength, 'a'), "b"));

  // 65530 line ends leave 6 bytes in the first load, so "012345" comes from it and "6789" from the
  // next. The count is 65530 empty lines plus this one, 65531.
  const std::vector<std::string> lines =
      Lines(Write("straddle", std::string(PcTextBufferSize - 6, '\n') + "0123456789\n"));
  ASSERT_EQ(lines.size(), PcTextBufferSize - 5u);
  EXPECT_EQ(lines.back(), "0123456789");

  const std::string longLine(3 * PcTextBufferSize, 'x');
  EXPECT_THAT(Lines(Write("long", longLine + "\nend\n")),
              ElementsAre(longLine.substr(0, PcMaxLineLength), "end"));
}

TEST_F(PcFilesTest, ReadingAtCtrlZStaysAtTheEnd) {
  char line[PcMaxLineLength];
  PcTextOpen(file, Write("f",
                         "a\x1a"
                         "b\r\n")
                       .c_str());
  EXPECT_EQ(PcTextReadLine(file, line), 1);
  EXPECT_TRUE(PcTextEof(file));
  EXPECT_EQ(PcTextReadLine(file, line), 0);
  EXPECT_TRUE(PcTextEof(file));
  PcTextClose(file);
}

// The run-time error report goes to the console; the child sends it to stderr, where the death
// test reads it.
template <typename Action>
void ReportToStderr(Action action) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  action();
}

// Opening is not enough to provoke every failure: a directory is only refused at the first read.
void OpenAndRead(const std::string& path) {
  char line[PcMaxLineLength];
  PcTextOpen(file, path.c_str());
  PcTextReadLine(file, line);
}

TEST_F(PcFilesTest, FailuresEndWithTheDosErrorCode) {
  const std::string regular = Write("regular", "x\r\n");
  const std::string loop = dir_ + "/loop";
  // A link that points to itself can never be resolved, which gives ELOOP.
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {
      {dir_ + "/missing.asc", 2},                        // ENOENT
      {regular + "/inside", 3},                          // ENOTDIR
      {dir_ + "/" + std::string(NAME_MAX + 1, 'n'), 3},  // ENAMETOOLONG
      {loop, 3},                                         // ELOOP
      {dir_, 5},                                         // EISDIR, on the first read
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(ReportToStderr([&] { OpenAndRead(c.path); }), ::testing::ExitedWithCode(c.code),
                "^Runtime error " + std::to_string(c.code) + " at ")
        << c.path;
  }
}

// Read as a user without privileges (root reads every file), from a directory that user can
// enter.
TEST_F(PcFilesTest, UnreadableFileIsAccessDenied) {
  const std::optional<TestUser> user = UnprivilegedUser();
  if (!user) GTEST_SKIP() << "no user other than root exists to run the test as";
  const ScratchDirectory reachable("pc_files_locked", ScratchDirectory::Reach::Everyone);
  ASSERT_FALSE(reachable.Path().empty());
  const std::string path = reachable.Path() + "/locked";
  std::ofstream(path, std::ios::binary) << "x\r\n";
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EXIT(ReportToStderr([&] {
                // The change of user happens in the child, so the test process keeps its own
                // rights. Exit code 126 keeps a failed change from passing as the expected 5.
                if (!BecomeUser(*user)) _exit(126);
                OpenAndRead(path);
              }),
              ::testing::ExitedWithCode(5), "^Runtime error 5 at ");
}

TEST_F(PcFilesTest, ClosingTwiceIsAnInvalidHandle) {
  const std::string path = Write("f", "x\r\n");
  EXPECT_EXIT(ReportToStderr([&] {
                PcTextOpen(file, path.c_str());
                PcTextClose(file);
                PcTextClose(file);
              }),
              ::testing::ExitedWithCode(6), "^Runtime error 6 at ");
}

// And when it is none, it tells why as the DOS error code opening it would have given.
TEST_F(PcFilesTest, FileExistsOnlyForARegularFile) {
  const std::string regular = Write("model.asc", "x");
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir_ + "/link";
  ASSERT_EQ(symlink(regular.c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    bool exists;
    int error;
  };
  // A missing directory on the way gives 2, while a regular file used as a directory gives 3. The
  // first case is repeated last to show that a success sets the error back to 0 after failures.
  const Case cases[] = {
      {regular, true, 0},
      {link, true, 0},
      {dir_ + "/missing", false, 2},
      {dir_ + "/a/b", false, 2},
      {dir_, false, 5},
      {fifo, false, 5},
      {"/dev/zero", false, 5},
      {regular + "/", false, 3},
      {regular + "/x", false, 3},
      {"", false, 2},
      {regular, true, 0},
  };
  for (const Case& c : cases) {
    // The error belongs to the latest check, so it is read right after it.
    EXPECT_EQ(PcFileExists(c.path.c_str()), c.exists) << c.path;
    EXPECT_EQ(PcFileExistsError(), c.error) << c.path;
  }
}

TEST_F(PcFilesTest, FileExistsTakesARelativePathFromTheWorkingDirectory) {
  Write("here.asc", "x");
  // With a null buffer getcwd allocates the result, hence the free below. The working directory
  // belongs to the whole process and has to be restored for later tests.
  char* saved = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_TRUE(PcFileExists("here.asc"));
  EXPECT_FALSE(PcFileExists("HERE.ASC"));
  ASSERT_EQ(chdir(saved), 0);
  free(saved);
  EXPECT_FALSE(PcFileExists("here.asc"));
}

TEST(PcParamsTest, ArgumentsComeWholeAndUnchanged) {
  static char program[] = "polivista";
  static char spaced[] = "my model.asc";
  static char accented[] = "\xA3ltimo.asc";
  static char* argv[] = {program, spaced, accented, nullptr};
  // The count of 3 includes the program's name, which is parameter 0, so two remain. Indexes
  // outside 0 to 2 give an empty string.
  PcFilesStart(3, argv);
  EXPECT_EQ(PcParamCount(), 2);
  EXPECT_STREQ(PcParamStr(0), "polivista");
  EXPECT_STREQ(PcParamStr(1), "my model.asc");
  EXPECT_STREQ(PcParamStr(2), "\xA3ltimo.asc");
  EXPECT_STREQ(PcParamStr(3), "");
  EXPECT_STREQ(PcParamStr(-1), "");
}

}  // namespace
