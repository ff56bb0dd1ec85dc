// Where ascconv's output goes, as a user meets it: through a symbolic link to the file it leads
// to, with the mode of the file it replaces; under a file size limit, one line and nothing
// written; killed at any moment, nothing beside the output and the output whole or not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bumpy_sphere.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_user.h"
#include "tests/tools/child_process.h"
#include "tests/tools/converter.h"

namespace {

namespace fs = std::filesystem;

const std::string Cube = MODELS_DIR "/cubo.asc";

fs::perms PermissionsOf(const fs::path& path) {
  return fs::status(path).permissions();
}

constexpr fs::perms OwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Each output (and a .gltf's .bin) is a link to a file of mode 600 in another directory: the
// files they lead to are replaced and keep their mode, the links stay.
TEST(Output, GoesThroughLinksAndKeepsTheModeOfWhatItReplaces) {
  for (const std::string extension : {".asc", ".obj", ".stl", ".gltf"}) {
    SCOPED_TRACE(extension);
    const ScratchDirectory scratch("output-links");
    const fs::path files = fs::path(scratch.Path()) / "files";
    const fs::path links = fs::path(scratch.Path()) / "links";
    fs::create_directory(files);
    fs::create_directory(links);
    std::vector<std::string> names = {"model" + extension};
    if (extension == ".gltf") names.push_back("model.bin");
    for (const std::string& name : names) {
      std::ofstream(files / name) << "an older conversion";
      fs::permissions(files / name, OwnerOnly);
      fs::create_symlink(files / name, links / name);
    }
    const RunResult run = Ascconv({Cube, (links / names[0]).string(), "--force"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& name : names) {
      EXPECT_TRUE(fs::is_symlink(links / name)) << name;
      EXPECT_NE(ReadFile(files / name), "an older conversion") << name;
      EXPECT_EQ(PermissionsOf(files / name), OwnerOnly) << name;
    }
    EXPECT_EQ(Entries(files), [&] {
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      return sorted;
    }());
  }
}

// A file that the user may write in a directory the user may not: the captures write it in
// place, but a conversion, which must never leave a good file cut short, is refused and leaves
// it as it was. Run as an ordinary user, whom the directory's mode binds.
TEST(Output, AWritableFileInAReadOnlyDirectoryIsNotWrittenInPlace) {
  if (geteuid() == 0 && !UnprivilegedUser()) GTEST_SKIP() << "no user but root to run ascconv as";
  // A copy of ascconv where the user can reach it, wherever the checkout lives.
  const UnprivilegedStage stage(ASCCONV_PATH);
  ASSERT_EQ(stage.Problem(), "");
  const fs::path locked = fs::path(stage.Directory()) / "cerrada";
  fs::create_directory(locked);
  fs::copy_file(Cube, fs::path(stage.Directory()) / "cubo.asc");
  chmod((fs::path(stage.Directory()) / "cubo.asc").c_str(), 0644);
  const fs::path out = locked / "cubo.obj";
  std::ofstream(out) << "an older conversion";
  chmod(out.c_str(), 0666);
  chmod(locked.c_str(), 0555);
  const RunResult run =
      stage.Run({(fs::path(stage.Directory()) / "cubo.asc").string(), out.string()}, {});
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err, "ascconv: " + out.string() + ": cannot write in " + locked.string() +
                         ": Permission denied\n");
  EXPECT_EQ(ReadFile(out), "an older conversion");
  EXPECT_EQ(Entries(locked), std::vector<std::string>{"cubo.obj"});
}

// ascconv run with its standard error on a pipe and a file size limit of `bytes` (the system's
// default action for SIGXFSZ restored, as a shell leaves it): its exit code, -1 when a signal
// ended it, and what it said.
std::pair<int, std::string> AscconvUnderSizeLimit(const std::vector<std::string>& args,
                                                  rlim_t bytes) {
  int errors[2];
  if (pipe(errors) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<char*> argv = {const_cast<char*>(ASCCONV_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(ASCCONV_PATH, argv.data());
    _exit(127);
  }
  close(errors[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(errors[0]);
  int status = 0;
  if (!EndsSoon(child, status)) return {-1, "ascconv did not end: " + said};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

// The limit stops the writing of the output, or of a .gltf's .bin: one line, exit code 1, and
// whatever the output replaced stays as it was.
TEST(Output, AFileSizeLimitEndsTheConversionWithOneLine) {
  for (const bool replacing : {false, true}) {
    for (const std::string extension : {".asc", ".gltf"}) {
      SCOPED_TRACE(extension + (replacing ? ", replacing a file" : ", a new file"));
      const ScratchDirectory scratch("output-limit");
      const fs::path out = fs::path(scratch.Path()) / ("model" + extension);
      if (replacing) std::ofstream(out) << "an older conversion";
      // The torus's .gltf fits, its .bin and its .asc do not.
      const auto [exitCode, said] = AscconvUnderSizeLimit({MODELS_DIR "/toro.asc", out}, 5000);
      EXPECT_EQ(exitCode, 1) << said;
      const fs::path stopped = extension == ".gltf" ? out.parent_path() / "model.bin" : out;
      EXPECT_EQ(said.substr(said.rfind("ascconv: ")),
                "ascconv: " + stopped.string() + ": cannot write: File too large\n");
      EXPECT_EQ(Entries(scratch.Path()),
                replacing ? std::vector<std::string>{out.filename()} : std::vector<std::string>{});
      if (replacing) {
        EXPECT_EQ(ReadFile(out), "an older conversion");
      }
    }
  }
}

// SIGKILL at a random moment of a conversion, from its start to past its end, a hundred times:
// the output is the whole conversion or not there, and nothing is left beside it. The runs
// alternate between a new output and one that replaces a file: then the output is the old file
// or the whole new one, and a kill between the two system calls that put the new one in place
// may leave it, whole, under a hidden name.
TEST(Output, AConversionKilledAtAnyMomentLeavesTheOutputWholeOrNotThere) {
  const ScratchDirectory scratch("output-killed");
  const fs::path model = fs::path(scratch.Path()) / "bumpy.stl";
  ASSERT_TRUE(WriteBumpySphereStl(model, 61, 100));
  const fs::path out = fs::path(scratch.Path()) / "out.asc";
  const auto started = std::chrono::steady_clock::now();
  const RunResult whole = Ascconv({model, out});
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  const std::string converted = ReadFile(out);
  const std::string older = "an older conversion";
  std::minstd_rand random(20270104);
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 5 / 4);
  int published = 0;
  for (int run = 0; run < 100; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const bool replacing = run % 2 == 1;
    fs::remove(out);
    if (replacing) std::ofstream(out) << older;
    const pid_t converter = fork();
    ASSERT_GE(converter, 0);
    if (converter == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execl(ASCCONV_PATH, ASCCONV_PATH, model.c_str(), out.c_str(), nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(converter, SIGKILL);
    int status = 0;
    ASSERT_TRUE(EndsSoon(converter, status));
    // The reading child, should it have started, ends with its parent and writes nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::string> entries = Entries(scratch.Path());
    if (replacing && entries.size() == 3 && entries[0].starts_with(".out.asc.")) {
      EXPECT_EQ(ReadFile(fs::path(scratch.Path()) / entries[0]), converted);
      fs::remove(fs::path(scratch.Path()) / entries[0]);
      entries.erase(entries.begin());
    }
    const bool there = fs::exists(out);
    EXPECT_EQ(entries, (there ? std::vector<std::string>{"bumpy.stl", "out.asc"}
                              : std::vector<std::string>{"bumpy.stl"}));
    if (!there) continue;
    const std::string now = ReadFile(out);
    EXPECT_TRUE(now == converted || (replacing && now == older)) << now.size() << " bytes";
    if (now == converted) ++published;
  }
  // The moments reach past the end: some runs were not killed at all, or killed once it was
  // written, so the check above has seen whole outputs as well as none.
  EXPECT_GT(published, 0);
}

}  // namespace
