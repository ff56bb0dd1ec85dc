// Publishing a file (pc/host/publish.h) on a file system with unnamed files and on one without,
// which a seccomp filter plays by refusing O_TMPFILE as such a file system does, and as an
// older kernel links the unnamed files of an ordinary process: where the file
// goes and with what mode, what is refused, and what a size limit, an ending signal or SIGKILL
// at any moment leaves. Each case runs in a child process of its own, under a time limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/publish.h"
#include "pc/host/publish_streams.h"
#include "tests/support/file_contents.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/tools/file_systems.h"

namespace {

namespace fs = std::filesystem;

// Runs `body` in a child on `fileSystem`; its exit code is 0 unless it ends the child itself.
RunResult InChild(FileSystem fileSystem, const std::function<void()>& body) {
  RunOptions options;
  options.timeoutMs = 10000;
  return RunFunction(
      [&] {
        BehaveAs(fileSystem);
        body();
      },
      {}, options);
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// `bytes` published under `name`, as the captures publish through a stream. A write that fails is
// told as the system's error.
bool Publish(const fs::path& name, const std::string& bytes, HostPublishFailure& failure) {
  int writeError = 0;
  const bool published = HostPublishThroughStream(name, failure, [&](FILE* file) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    writeError = errno;
    return written;
  });
  if (!published && failure.refusal == HostPublishRefusal::None) {
    failure = {HostPublishRefusal::SystemError, writeError};
  }
  return published;
}

// Publishes `bytes` under `name` in the child; exits 1 with the reason on standard error when
// it cannot.
void PublishOrSay(const fs::path& name, const std::string& bytes) {
  HostPublishFailure failure;
  if (Publish(name, bytes, failure)) return;
  std::fprintf(stderr, "%d %d", static_cast<int>(failure.refusal), failure.error);
  _exit(1);
}

// Each name stands for a file through what the case sets up in the directory: the file it
// leads to gets the new bytes, with the mode of the file it replaces, and the links stay. No
// other file is left in the directory.
TEST(Publish, PutsTheFileUnderWhatTheNameStandsForWithTheModeOfWhatItReplaces) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> setUp;
    const char* name;
    const char* target;
    mode_t mode;  // 0: a new file's
  } const cases[] = {
      {"a new file", [](const fs::path&) {}, "nuevo", "nuevo", 0},
      {"a file of mode 600",
       [](const fs::path& d) {
         std::ofstream(d / "viejo") << "lo que habia";
         fs::permissions(d / "viejo", fs::perms::owner_read | fs::perms::owner_write);
       },
       "viejo", "viejo", 0600},
      {"a link to a file of mode 640",
       [](const fs::path& d) {
         fs::create_directory(d / "otra");
         std::ofstream(d / "otra" / "destino") << "lo que habia";
         chmod((d / "otra" / "destino").c_str(), 0640);
         fs::create_symlink("otra/destino", d / "enlace");
       },
       "enlace", "otra/destino", 0640},
      {"a link to a link to a file",
       [](const fs::path& d) {
         std::ofstream(d / "destino") << "lo que habia";
         chmod((d / "destino").c_str(), 0604);
         fs::create_symlink("destino", d / "medio");
         fs::create_symlink(d / "medio", d / "enlace");
       },
       "enlace", "destino", 0604},
      {"a dangling link", [](const fs::path& d) { fs::create_symlink("falta", d / "colgante"); },
       "colgante", "falta", 0},
  };
  for (const FileSystem fileSystem : FileSystems) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + NameOf(fileSystem));
      const ScratchDirectory scratch("publish");
      const fs::path dir = scratch.Path();
      c.setUp(dir);
      const std::vector<std::string> before = Entries(dir);
      const RunResult run = InChild(fileSystem, [&] { PublishOrSay(dir / c.name, "nuevo"); });
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(ReadFile(dir / c.target), "nuevo");
      EXPECT_EQ(ModeOf(dir / c.target), c.mode != 0 ? c.mode : NewFileMode());
      if (std::string(c.name) != c.target) {
        EXPECT_TRUE(fs::is_symlink(dir / c.name));
      }
      std::vector<std::string> expected = before;
      if (!fs::path(c.target).has_parent_path() &&
          std::find(before.begin(), before.end(), c.target) == before.end()) {
        expected.push_back(c.target);
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(Entries(dir), expected);
    }
  }
}

// What no file may be put in place of stays as it was, refused for what it is; a name that leads
// nowhere is refused with the system's reason. Nothing is left in the directory.
TEST(Publish, RefusesWhatNoFileMayReplace) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> setUp;    // in the test, before the child
    std::function<void(const fs::path&)> inChild;  // in the child, before it publishes
    std::string name;
    HostPublishRefusal refusal;
    int error;
  } const cases[] = {
      {"a directory",
       [](const fs::path& d) { fs::create_directory(d / "nombre"); },
       {},
       "nombre",
       HostPublishRefusal::Directory,
       0},
      {"a FIFO",
       [](const fs::path& d) { mkfifo((d / "nombre").c_str(), 0600); },
       {},
       "nombre",
       HostPublishRefusal::Fifo,
       0},
      {"a socket",
       [](const fs::path& d) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (d / "nombre").c_str());
         bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         close(fd);
       },
       {},
       "nombre",
       HostPublishRefusal::Socket,
       0},
      {"a device through a link",
       [](const fs::path& d) { fs::create_symlink("/dev/null", d / "nombre"); },
       {},
       "nombre",
       HostPublishRefusal::Device,
       0},
      // The child's standard output is a pipe.
      {"/dev/stdout on a pipe", {}, {}, "/dev/stdout", HostPublishRefusal::Fifo, 0},
      {"the file standard output goes to",
       [](const fs::path& d) { std::ofstream(d / "nombre") << "la consola"; },
       [](const fs::path& d) {
         dup2(open((d / "nombre").c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO);
       },
       "nombre", HostPublishRefusal::StandardOutput, 0},
      {"the file standard error goes to, through /dev/stderr",
       [](const fs::path& d) { std::ofstream(d / "nombre") << "los errores"; },
       [](const fs::path& d) {
         dup2(open((d / "nombre").c_str(), O_WRONLY | O_APPEND), STDERR_FILENO);
       },
       "/dev/stderr", HostPublishRefusal::StandardError, 0},
      {"a loop of links",
       [](const fs::path& d) {
         fs::create_symlink("otro", d / "nombre");
         fs::create_symlink("nombre", d / "otro");
       },
       {},
       "nombre",
       HostPublishRefusal::SystemError,
       ELOOP},
      {"a missing directory", {}, {}, "falta/nombre", HostPublishRefusal::SystemError, ENOENT},
  };
  for (const FileSystem fileSystem : FileSystems) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + NameOf(fileSystem));
      const ScratchDirectory scratch("publish-refused");
      const fs::path dir = scratch.Path();
      if (c.setUp) c.setUp(dir);
      const std::vector<std::string> before = Entries(dir);
      std::error_code noFile;
      const std::string contents =
          fs::is_regular_file(dir / "nombre", noFile) ? ReadFile(dir / "nombre") : std::string();
      const fs::path name = c.name.starts_with('/') ? fs::path(c.name) : dir / c.name;
      const RunResult run = InChild(fileSystem, [&] {
        if (c.inChild) c.inChild(dir);
        HostPublishFailure failure;
        const bool published = Publish(name, "nuevo", failure);
        _exit(!published && failure.refusal == c.refusal && failure.error == c.error ? 0 : 1);
      });
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(Entries(dir), before);
      if (!contents.empty()) {
        EXPECT_EQ(ReadFile(dir / "nombre"), contents);
      }
    }
  }
}

// Without unnamed files the file waits under a hidden name: an ending signal removes it, but
// not in a child that inherited the handler, whose file it is not.
TEST(Publish, AnEndingSignalRemovesTheHiddenFileOfItsOwnProcess) {
  for (const bool inherited : {false, true}) {
    SCOPED_TRACE(inherited ? "in a child" : "in its process");
    const ScratchDirectory scratch("publish-signal");
    const fs::path dir = scratch.Path();
    const RunResult run = InChild(FileSystem::WithoutUnnamedFiles, [&] {
      HostPublishRemovePendingOnSignals();
      HostPublishedFile file;
      HostPublishFailure failure;
      if (!HostPublishOpen(dir / "toma", HostPublishInPlace::Never, file, failure)) _exit(1);
      if (write(file.fd, "a medias", 8) != 8) _exit(1);
      if (inherited) {
        const pid_t child = fork();
        if (child == 0) raise(SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0 : 1);
      }
      raise(SIGTERM);
    });
    EXPECT_EQ(run.signal, inherited ? 0 : SIGTERM);
    const std::vector<std::string> left = Entries(dir);
    if (inherited) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(left[0].starts_with(".toma.")) << left[0];
    } else {
      EXPECT_EQ(left, std::vector<std::string>{});
    }
  }
}

// A write stopped by the file size limit (SIGXFSZ ignored) fails with EFBIG; the file it would
// have replaced stays, and nothing else is left.
TEST(Publish, AFileSizeLimitFailsThePublishingAndKeepsWhatWasThere) {
  for (const FileSystem fileSystem : FileSystems) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(NameOf(fileSystem)) + (replacing ? ", replacing" : ", new"));
      const ScratchDirectory scratch("publish-limit");
      const fs::path dir = scratch.Path();
      if (replacing) std::ofstream(dir / "toma") << "lo que habia";
      const RunResult run = InChild(fileSystem, [&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        HostPublishFailure failure;
        const bool published = Publish(dir / "toma", std::string(10000, 'x'), failure);
        _exit(!published && failure.refusal == HostPublishRefusal::SystemError &&
                      failure.error == EFBIG
                  ? 0
                  : 1);
      });
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(Entries(dir),
                replacing ? std::vector<std::string>{"toma"} : std::vector<std::string>{});
      if (replacing) {
        EXPECT_EQ(ReadFile(dir / "toma"), "lo que habia");
      }
    }
  }
}

// The bytes of version `n` of a file: large enough that writing them takes many system calls.
std::string Version(int n) {
  std::string bytes(300000, static_cast<char>('a' + n % 26));
  bytes += std::to_string(n);
  return bytes;
}

bool IsAVersion(const std::string& bytes) {
  if (bytes.size() <= 300000) return false;
  const int n = std::stoi(bytes.substr(300000));
  return bytes == Version(n);
}

// A child publishing versions without end, killed by SIGKILL at a random moment of its first
// 20 ms, fifty times on each kind of file system: new files one after another ("n" for version n),
// or one file replaced again and again ("toma"). Every file under its name is a whole version. With
// unnamed files nothing else is ever left, but for a replacement killed between the link under a
// hidden name and the rename, which leaves that hidden file, whole; without them, the hidden file
// being written may be left, and nothing else.
TEST(Publish, KilledAtAnyMomentLeavesEachFileWholeUnderItsName) {
  std::minstd_rand random(20270104);
  std::uniform_int_distribution<int> moment(0, 20000);
  for (const FileSystem fileSystem : FileSystems) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(NameOf(fileSystem)) + (replacing ? ", replacing" : ", new files"));
      int hiddenLeft = 0;
      for (int run = 0; run < 50; ++run) {
        const ScratchDirectory scratch("publish-killed");
        const fs::path dir = scratch.Path();
        if (replacing) std::ofstream(dir / "toma") << Version(0);
        RunOptions options;
        options.timeoutMs = 10000;
        Session publisher(
            [&] {
              BehaveAs(fileSystem);
              for (int n = 1;; ++n)
                PublishOrSay(dir / (replacing ? "toma" : std::to_string(n)), Version(n));
            },
            options);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        EXPECT_EQ(publisher.Stop(SIGKILL).signal, SIGKILL);
        std::vector<std::string> hidden;
        for (const std::string& name : Entries(dir)) {
          if (name.starts_with(".")) {
            hidden.push_back(name);
            continue;
          }
          EXPECT_TRUE(IsAVersion(ReadFile(dir / name))) << name;
        }
        ASSERT_LE(hidden.size(), 1u);
        if (hidden.empty()) continue;
        ++hiddenLeft;
        if (fileSystem != FileSystem::WithoutUnnamedFiles) {
          EXPECT_TRUE(replacing) << hidden[0];
          EXPECT_TRUE(IsAVersion(ReadFile(dir / hidden[0]))) << hidden[0];
        }
      }
      // Without unnamed files a file is being written most of the time.
      if (fileSystem == FileSystem::WithoutUnnamedFiles) {
        EXPECT_GT(hiddenLeft, 0);
      }
    }
  }
}

}  // namespace
