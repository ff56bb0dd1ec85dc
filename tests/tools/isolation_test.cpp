// The reading's child process: what its sandbox stops and reports, what it still lets the
// reading do, and that it ends with its parent.
#include "tools/isolation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/tools/child_process.h"
#include "tools/sandbox.h"

namespace {

namespace fs = std::filesystem;

// Runs the work under the same limits for every test here. With no folder given the list stays
// empty, and the child's reading is then not confined to any folder.
ChildOutcome InChild(const std::function<std::string()>& work, const std::string& folder = "") {
  std::vector<std::string> folders;
  if (!folder.empty()) folders.push_back(folder);
  return RunIsolated(work, {20, 512, folders}, [] {});
}

// Each forbidden call runs in a child of its own, because the first one ends that child.
// Afterwards the files are checked from this process, and a last pair of children shows that
// permitted work still gets through.
TEST(Sandbox, StopsAndReportsWhatTheReadingMayNotDo) {
  if (!SandboxAvailable()) GTEST_SKIP() << "this kernel has no seccomp filters";
  const ScratchDirectory scratch("sandbox");
  const std::string dir = scratch.Path(), kept = dir + "/kept.txt", made = dir + "/made.txt";
  std::ofstream(kept) << "kept";
  struct Case {
    const char* what;
    std::function<void()> attempt;
    // Compared with the name looked up from the reported call number, so it must be the call the C
    // library really makes: open() arrives as openat.
    const char* call;  // the system call the report names
  };
  const Case cases[] = {
      {"a socket", [] { socket(AF_INET, SOCK_STREAM, 0); }, "socket"},
      {"a file made", [&] { open(made.c_str(), O_WRONLY | O_CREAT, 0600); }, "openat"},
      {"a file written", [&] { open(kept.c_str(), O_RDWR); }, "openat"},
      {"a file emptied", [&] { open(kept.c_str(), O_RDONLY | O_TRUNC); }, "openat"},
      {"a file renamed", [&] { std::rename(kept.c_str(), made.c_str()); }, "rename"},
      {"a file removed", [&] { unlink(kept.c_str()); }, "unlink"},
      {"a folder made", [&] { fs::create_directory(dir + "/sub"); }, "mkdir"},
      {"a program started", [] { execl("/bin/true", "true", nullptr); }, "execve"},
      {"the parent signalled", [] { kill(getppid(), SIGTERM); }, "kill"},
  };
  for (const Case& c : cases) {
    // What the attempt returns is ignored on purpose. A call that merely failed with an error
    // would still reach the return, and the outcome would then be Done instead of Stopped.
    const ChildOutcome outcome = InChild([&] {
      c.attempt();
      return std::string("not stopped");
    });
    EXPECT_TRUE(outcome.sandboxed);
    ASSERT_EQ(outcome.kind, ChildOutcome::Kind::Stopped) << c.what << ": " << outcome.bytes;
    EXPECT_EQ(SystemCallName(outcome.code), c.call) << c.what;
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_FALSE(fs::exists(dir + "/sub"));
  // The file still being there under its own name with its text shows that the truncation, the
  // rename and the removal had no effect.
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");

  // Reading, allocating and raising a signal of its own stay as they were.
  const ChildOutcome read = InChild([&] {
    std::ifstream file(kept);
    // The megabyte of dots makes the child allocate and also sends back a result far larger than
    // the file it read.
    return std::string(std::istreambuf_iterator<char>(file), {}) + std::string(1 << 20, '.');
  });
  ASSERT_EQ(read.kind, ChildOutcome::Kind::Done);
  EXPECT_TRUE(read.bytes.starts_with("kept..."));
  const ChildOutcome aborted = InChild([]() -> std::string { abort(); });
  // A signal the child raises on itself counts as a crash, with the signal number as its code;
  // only a forbidden call counts as Stopped.
  EXPECT_EQ(aborted.kind, ChildOutcome::Kind::Crashed);
  EXPECT_EQ(aborted.code, SIGABRT);
}

// With Landlock, the child reads below its folder only, whatever the path it opens by.
TEST(Sandbox, ReadsOnlyBelowTheModelsFolder) {
  const ScratchDirectory scratch("landlock");
  const std::string top = scratch.Path(), folder = top + "/models";
  fs::create_directories(folder + "/textures");
  std::ofstream(folder + "/textures/inside.txt") << "inside";
  std::ofstream(top + "/outside.txt") << "outside";
  fs::create_symlink("../outside.txt", folder + "/link.txt");
  // One letter for each path, y when it opens and n when not. A refusal here is an ordinary failed
  // open, so the child goes on to the next path and ends as Done.
  const auto opens = [](const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd >= 0 ? 'y' : 'n';
  };
  const ChildOutcome outcome = InChild(
      [&] {
        // The link lies inside the folder but leads to the file outside, so it tests that the
        // target decides and not the name.
        return std::string{opens(folder + "/textures/inside.txt"), opens(top + "/outside.txt"),
                           opens(folder + "/link.txt"), opens("/etc/passwd")};
      },
      folder);
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::Done);
  // Whether the folder rule took hold is known only from the outcome, so the skip comes after the
  // run.
  if (!outcome.confined) GTEST_SKIP() << "this kernel has no Landlock";
  EXPECT_EQ(outcome.bytes, "ynnn");
  // Without a folder, the child reads as before.
  const ChildOutcome open = InChild([&] { return std::string(1, opens(top + "/outside.txt")); });
  EXPECT_FALSE(open.confined);
  EXPECT_EQ(open.bytes, "y");
}

// Three generations take part: this process, a forked parent, and the reading's child below it.
// The parent is killed with SIGKILL, which it cannot catch, so it has no chance to end the child
// itself.
TEST(Sandbox, TheChildEndsWithItsParent) {
  // Orphans come to this process, which can then wait for them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    // The sleep keeps the child alive until its parent is killed. Had it run to its end, the child
    // would not have died by a signal and the last check would fail.
    InChild([] {
      sleep(20);
      return std::string();
    });
    // Leaves without returning into the test runner, of which the fork holds a copy.
    _exit(0);
  }
  // The child has to be found while its parent lives, since afterwards it belongs to another
  // process.
  const pid_t child = ChildOf(parent);
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  // Checked only after the parent is killed and waited for, so that a failure here leaves no
  // parent behind.
  ASSERT_NE(child, 0) << "the reading's child never started";
  int status = 0;
  EXPECT_TRUE(EndsSoon(child, status)) << "the child outlived its parent";
  // SIGKILL as the cause tells a child that was ended from one that finished by itself.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The child keeps no capability: as root, none in its bounding set either.
TEST(Sandbox, TheChildHoldsNoCapability) {
  const ChildOutcome outcome = InChild([] {
    // The work runs in the child, so /proc/self is the child's own entry.
    std::ifstream status("/proc/self/status");
    std::string line, capabilities;
    while (std::getline(status, line)) {
      if (line.starts_with("Cap")) capabilities += line + "\n";
    }
    return capabilities;
  });
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::Done) << outcome.bytes;
  const std::string none = "0000000000000000";
  std::vector<std::string> sets = {"CapInh", "CapPrm", "CapEff", "CapAmb"};
  // Taking capabilities out of the bounding set itself needs a privilege, so an ordinary user's
  // child may keep that set full and it is checked for root alone.
  if (geteuid() == 0) sets.push_back("CapBnd");
  for (const std::string& set : sets) {
    // The tab before and the line break after make the whole value count, so a single bit left in
    // a set fails the match.
    EXPECT_NE(outcome.bytes.find(set + ":\t" + none + "\n"), std::string::npos) << set << " in\n"
                                                                                << outcome.bytes;
  }
}

}  // namespace
