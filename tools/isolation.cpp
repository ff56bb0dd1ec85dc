// The child writes one tag byte and then its result or its refusal to a pipe and exits; the
// parent reads the pipe until it closes, killing the child when the time is up. The child asks
// for SIGKILL when its parent ends, and checks that the parent has not ended already (before
// the request took hold).
#include "tools/isolation.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "pc/host/write_all.h"
#include "tools/failure.h"
#include "tools/sandbox.h"

namespace {

constexpr char TagDone = 'D';
constexpr char TagRefused = 'R';
constexpr char TagOutOfMemory = 'M';
constexpr char TagStopped = 'S';
constexpr char TagUnsandboxed = 'U';
constexpr char TagConfined = 'L';  // before the others: Landlock holds the child
constexpr int ReportFd = 3;        // the pipe's end, the one file the child keeps besides 0 to 2
constexpr int PollMs = 100;

// The address space in use now, from /proc/self/statm; 0 when it cannot be read.
rlim_t AddressSpaceInUse() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
  std::fclose(statm);
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The limit is added to what the child holds already, which under a sanitizer's shadow memory
// is a great deal.
void LimitChild(long megabytes) {
  const rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlim_t bytes = AddressSpaceInUse() + static_cast<rlim_t>(megabytes) * 1024 * 1024;
  const rlimit space = {bytes, bytes};
  setrlimit(RLIMIT_AS, &space);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
}

// The pipe becomes file 3 and every file above it is closed, so that nothing the parent opened
// for writing stays in reach.
void KeepOnlyReport(int out) {
  if (out != ReportFd) {
    dup2(out, ReportFd);
    close(out);
  }
  close_range(ReportFd + 1, ~0U, 0);
}

[[noreturn]] void RunChild(const std::function<std::string()>& work, const ChildLimits& limits,
                           int out, pid_t parent, bool sandbox) {
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
  KeepOnlyReport(out);
  out = ReportFd;
  LimitChild(limits.megabytes);
  DropCapabilities();
  if (!limits.folders.empty() && ReadOnlyBeneath(limits.folders) &&
      !PcWriteAll(out, &TagConfined, 1)) {
    _exit(1);
  }
  if (sandbox && !EnterSandbox(out, TagStopped)) {
    _exit(PcWriteAll(out, &TagUnsandboxed, 1) ? 0 : 1);
  }
  std::string message;
  try {
    message = TagDone + work();
  } catch (const Failure& failure) {
    message = std::string(1, TagRefused) + failure.what();
  } catch (const std::bad_alloc&) {
    message = TagOutOfMemory;
  } catch (const std::exception& error) {
    message = std::string(1, TagRefused) + error.what();
  }
  _exit(PcWriteAll(out, message.data(), message.size()) ? 0 : 1);
}

// Reads what the pipe holds now; false at its end.
bool ReadSome(int fd, std::string& into) {
  char chunk[65536];
  const ssize_t got = read(fd, chunk, sizeof chunk);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  into.append(chunk, static_cast<size_t>(got));
  return got > 0;
}

ChildOutcome Outcome(int status, bool timedOut, std::string bytes) {
  ChildOutcome outcome;
  if (timedOut) {
    outcome.kind = ChildOutcome::Kind::TimedOut;
  } else if (WIFSIGNALED(status)) {
    outcome.kind = ChildOutcome::Kind::Crashed;
    outcome.code = WTERMSIG(status);
  } else if (WEXITSTATUS(status) != 0 || bytes.empty()) {
    outcome.kind = ChildOutcome::Kind::Exited;
    outcome.code = WEXITSTATUS(status);
  } else if (bytes[0] == TagOutOfMemory) {
    outcome.kind = ChildOutcome::Kind::OutOfMemory;
  } else if (bytes[0] == TagUnsandboxed) {
    outcome.kind = ChildOutcome::Kind::Unsandboxed;
  } else if (bytes[0] == TagStopped && bytes.size() == 1 + sizeof(int)) {
    outcome.kind = ChildOutcome::Kind::Stopped;
    std::memcpy(&outcome.code, bytes.data() + 1, sizeof(int));
  } else {
    outcome.kind = bytes[0] == TagDone ? ChildOutcome::Kind::Done : ChildOutcome::Kind::Refused;
    outcome.bytes = std::move(bytes);
    outcome.bytes.erase(0, 1);
  }
  return outcome;
}

}  // namespace

ChildOutcome RunIsolated(const std::function<std::string()>& work, const ChildLimits& limits,
                         const std::function<void()>& waiting) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw BadFile("", "cannot make a pipe");
  std::fflush(nullptr);
  const bool sandbox = SandboxAvailable();
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) throw BadFile("", "cannot start a process");
  if (child == 0) {
    close(pipeEnds[0]);
    RunChild(work, limits, pipeEnds[1], parent, sandbox);
  }
  close(pipeEnds[1]);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.seconds);
  std::string bytes;
  bool timedOut = false;
  for (bool open = true; open;) {
    pollfd ready = {pipeEnds[0], POLLIN, 0};
    if (poll(&ready, 1, PollMs) > 0) open = ReadSome(pipeEnds[0], bytes);
    if (open && std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      timedOut = true;
      open = false;
    }
    waiting();
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool confined = !bytes.empty() && bytes[0] == TagConfined;
  if (confined) bytes.erase(0, 1);
  ChildOutcome outcome = Outcome(status, timedOut, std::move(bytes));
  outcome.sandboxed = sandbox;
  outcome.confined = confined;
  return outcome;
}
