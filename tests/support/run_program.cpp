/*
 * Starts a program or a function in a forked child, on pipes or a pseudo-terminal, feeds it input
 * and collects its output, exit code and signal under a time limit. Run and RunFunction make a
 * Session, type the input, close it and call Finish. Each Session constructor hands Start the code
 * for the child. The waiting methods then loop over Ended, the time left and Pump, which moves
 * bytes both ways and adds to result_. Once the child is reaped, Drain fetches what is left.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

constexpr int PollStepMs = 10;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Appends what `fd` holds now; false at its end (or its error: a terminal whose other side has
// closed reads as an error).
bool ReadInto(int fd, std::string& text) {
  char chunk[4096];
  // Reads until nothing is left for now, so fd must be non-blocking; a blocking one would hang
  // here.
  for (;;) {
    const ssize_t length = read(fd, chunk, sizeof chunk);
    if (length > 0) {
      text.append(chunk, static_cast<size_t>(length));
    } else if (length < 0 && (errno == EAGAIN || errno == EINTR)) {
      return true;
    } else {
      return false;
    }
  }
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The emulator's own settings, which it reads from the environment: those of this process that
// EMULATOR_SETTINGS names (Wine's prefix and the like; none for qemu-user).
void AddEmulatorSettings(std::vector<std::string>& env) {
  std::istringstream names(EMULATOR_SETTINGS);
  for (std::string name; names >> name;) {
    if (const char* value = std::getenv(name.c_str())) env.push_back(name + "=" + value);
  }
}

// In the child, after fork: the working directory, the user (found before the fork), the
// signals' dispositions, then the program.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options, const std::optional<TestUser>& user) {
  // Exit code 126 marks a step that failed before the program could start, 127 a failed execve, as
  // in a shell.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  if (user && !BecomeUser(*user)) _exit(126);
  signal(SIGPIPE, SIG_DFL);  // as a shell starts it: the test's own ignoring is not inherited
  if (options.standardInput >= 0 && dup2(options.standardInput, STDIN_FILENO) < 0) _exit(126);
  if (options.discardErrors) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDERR_FILENO) < 0) _exit(126);
    close(null);
  }
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = options.env;
  if (!options.hostTool) {
    argv = ProgramCommand(program, args);
    if (!std::string(PROGRAM_EMULATOR).empty()) AddEmulatorSettings(env);
  }
  // execve searches no PATH, so the first word must be a path, and the environment is env alone,
  // with nothing inherited.
  execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
  _exit(127);
}

}  // namespace

UnprivilegedStage::UnprivilegedStage(const std::string& program)
    : scratch_("unprivileged", ScratchDirectory::Reach::Everyone) {
  if (Directory().empty()) {
    problem_ = "no temporary directory that every user can enter (TMPDIR, /tmp, /var/tmp)";
    return;
  }
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(Directory()) / fs::path(program).filename();
  std::error_code error;
  fs::copy_file(program, copy, error);
  if (!error)
    fs::permissions(copy,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
  if (error) {
    problem_ = "cannot copy " + program + ": " + error.message();
    return;
  }
  program_ = copy.string();
}

// Session changes the user only when the test runs as root. The :: is needed below, since inside
// the class Run names this method.
RunResult UnprivilegedStage::Run(const std::vector<std::string>& args, std::string_view input,
                                 const std::vector<std::string>& env) const {
  RunOptions options;
  options.env = HeadlessEnv(env);
  options.directory = Directory();
  options.unprivileged = true;
  return ::Run(program_, args, input, options);
}

// A cross build's programs start under the emulator, which the kernel may not know to call.
std::vector<std::string> ProgramCommand(const std::string& program,
                                        const std::vector<std::string>& args) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), args.begin(), args.end());
  const std::string emulator = PROGRAM_EMULATOR;
  if (!emulator.empty()) command.insert(command.begin(), emulator);
  return command;
}

bool RunsUnderQemuUser() {
  return std::string_view(PROGRAM_EMULATOR).find("qemu") != std::string_view::npos;
}

// The shell takes "sh" as $0, so the script finds the program's command, emulator included, in
// "$@". The shell's own path is not part of the result.
std::vector<std::string> ShellCommand(const std::string& script, const std::string& program,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {"-c", script, "sh"};
  const std::vector<std::string> command = ProgramCommand(program, args);
  shellArgs.insert(shellArgs.end(), command.begin(), command.end());
  return shellArgs;
}

std::vector<std::string> HeadlessEnv(const std::vector<std::string>& more) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "PC_VIDEO=headless"};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              std::string_view input, const RunOptions& options) {
  // Type goes on collecting output while it writes, so a program that fills its output pipe before
  // reading all its input does not deadlock with the test.
  Session session(program, args, Session::Input::Pipe, options);
  session.Type(input);
  session.CloseInput();
  return session.Finish();
}

RunResult RunFunction(const std::function<void()>& body, std::string_view input,
                      const RunOptions& options) {
  Session session(body, options);
  session.Type(input);
  session.CloseInput();
  return session.Finish();
}

Session::Session(const std::string& program, const std::vector<std::string>& args, Input input,
                 const RunOptions& options)
    : timeoutMs_(options.timeoutMs), startMs_(NowMs()) {
  std::optional<TestUser> user;
  if (options.unprivileged && getuid() == 0) {
    user = UnprivilegedUser();
    if (!user) return;
  }
  Start([&] { Exec(program, args, options, user); }, input);
}

Session::Session(const std::function<void()>& body, const RunOptions& options)
    : timeoutMs_(options.timeoutMs), startMs_(NowMs()) {
  Start(
      [&] {
        body();
        // _exit runs no exit handlers and flushes nothing, which keeps the test's own handlers
        // from running in the child; the function's stdio output must therefore be flushed by
        // hand.
        std::fflush(nullptr);
        _exit(0);
      },
      Input::Pipe);
}

void Session::Start(const std::function<void()>& inChild, Input input) {
  signal(SIGPIPE, SIG_IGN);  // a program that ends before reading all its input
  int errors[2];
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  // Close-on-exec keeps these pipe ends out of the started program, except for the copies dup2
  // makes, which lose the flag.
  if (pipe2(errors, O_CLOEXEC) != 0) return;
  if (input == Input::Terminal) {
    int master = -1;
    if (openpty(&master, &terminal_, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(terminal_, &before_);
    // With ONLCR left on, the terminal would turn each "\n" of the program's output into "\r\n" in
    // the collected text.
    before_.c_oflag &= ~ONLCR;
    tcsetattr(terminal_, TCSANOW, &before_);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    // One descriptor serves both ways; input_ == output_ is what later tells a terminal from
    // pipes.
    input_ = output_ = master;
  } else if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    return;
  }
  std::fflush(nullptr);  // the child gets no copy of what this process has not written yet
  child_ = fork();
  if (child_ == 0) {
    if (input == Input::Terminal) {
      // Taking a controlling terminal needs a session leader that has none yet, which setsid makes
      // of the child.
      setsid();
      ioctl(terminal_, TIOCSCTTY, 0);
      dup2(terminal_, STDIN_FILENO);
      dup2(terminal_, STDOUT_FILENO);
    } else {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
    }
    dup2(errors[1], STDERR_FILENO);
    // A function runs without an exec to close them: standard input ends only when no other
    // end of its pipe is open.
    for (const int fd : {in[0], in[1], out[0], out[1], errors[0], errors[1]}) {
      if (fd > STDERR_FILENO) close(fd);
    }
    inChild();
    _exit(127);
  }
  // If this process kept the writing end too, errors_ would not reach its end when the child
  // exits.
  close(errors[1]);
  errors_ = errors[0];
  if (input == Input::Pipe) {
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  // Pump must not block in a read or a write. The child's ends of the pipes are separate and stay
  // blocking.
  SetNonBlocking(input_);
  SetNonBlocking(output_);
  SetNonBlocking(errors_);
}

Session::~Session() {
  if (child_ > 0 && !ended_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (input_ >= 0 && input_ != output_) close(input_);
  for (const int fd : {output_, errors_, terminal_}) {
    if (fd >= 0) close(fd);
  }
}

int Session::TimeLeftMs() const {
  return static_cast<int>(std::max(0LL, startMs_ + timeoutMs_ - NowMs()));
}

// waitMs is the longest sleep, cut short by output. Reading comes before writing so that a program
// stuck on a full output pipe can go on to read its input.
void Session::Pump(int waitMs) {
  pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
  poll(fds, 2, waitMs);
  ReadInto(output_, result_.out);
  ReadInto(errors_, result_.err);
  while (!pendingInput_.empty() && input_ >= 0) {
    const ssize_t written = write(input_, pendingInput_.data(), pendingInput_.size());
    // A full pipe leaves the rest for the next call; when the reader has gone, the rest is
    // dropped.
    if (written <= 0) {
      if (written < 0 && errno == EPIPE) pendingInput_.clear();
      break;
    }
    pendingInput_.erase(0, static_cast<size_t>(written));
  }
}

bool Session::Ended() {
  // A child is reaped once: after that its number may belong to another process, so waitpid is not
  // asked again.
  if (ended_ || child_ <= 0) return true;
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) != child_) return false;
  ended_ = true;
  if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  return true;
}

bool Session::WaitForOutput(std::string_view text) {
  while (result_.out.find(text) == std::string::npos) {
    if (Ended()) {
      // The text may still lie in the pipe when the program is gone.
      Drain();
      return result_.out.find(text) != std::string::npos;
    }
    if (TimeLeftMs() == 0) return false;
    Pump(PollStepMs);
  }
  return true;
}

bool Session::WaitForRawMode() {
  while ((TerminalNow().c_lflag & ICANON) != 0) {
    if (Ended() || TimeLeftMs() == 0) return false;
    Pump(PollStepMs);
  }
  return true;
}

void Session::Type(std::string_view bytes) {
  pendingInput_.append(bytes);
  while (!pendingInput_.empty() && !Ended() && TimeLeftMs() > 0) Pump(PollStepMs);
}

void Session::CloseInput() {
  if (input_ == output_) return;  // a terminal has no end of input
  close(input_);
  input_ = -1;
}

void Session::HangUp() {
  if (input_ != output_ || output_ < 0) return;
  // Closing the master hangs up the terminal, and the kernel sends SIGHUP to its session leader,
  // the program. The -1 keeps later calls off a closed descriptor.
  close(output_);
  input_ = output_ = -1;
  pendingInput_.clear();
}

void Session::Signal(int signal) {
  // Ended is also true after a failed fork, where child_ is -1: kill would then reach every
  // process this one may signal.
  if (!Ended()) kill(child_, signal);
}

// The terminal is not this process's, so tcgetpgrp cannot ask it: the program's entry in /proc
// gives its terminal's foreground group (tpgid), the fifth field after its name.
void Session::SignalForeground(int signal) {
  std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name may itself hold spaces and brackets, so the last ")" ends it: "42 (a) b) S 1 42 42
  // 34816 42" leaves S, 1, 42, 42, 34816 and the foreground group 42.
  const size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return;
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string state;
  long parent = 0;
  long group = 0;
  long session = 0;
  long terminal = 0;
  long foreground = 0;
  fields >> state >> parent >> group >> session >> terminal >> foreground;
  // A negative number addresses the whole group. Without a terminal the field is -1, and a failed
  // read leaves 0; both are kept out.
  if (foreground > 0) kill(static_cast<pid_t>(-foreground), signal);
}

// What is left in the pipes, and on the terminal, once the program has ended.
void Session::Drain() {
  // A process the program left behind may hold the pipes open, so the wait for their end is capped
  // at a second.
  const long long deadline = NowMs() + 1000;
  bool outputOpen = true;
  bool errorsOpen = true;
  while ((outputOpen || errorsOpen) && NowMs() < deadline) {
    // poll passes over -1; an ended pipe left in would report its hang-up at once each time.
    pollfd fds[2] = {{outputOpen ? output_ : -1, POLLIN, 0},
                     {errorsOpen ? errors_ : -1, POLLIN, 0}};
    // The terminal's slave side is still open here: its master never sees an end.
    if (poll(fds, 2, PollStepMs) == 0 && terminal_ >= 0) break;
    if (outputOpen) outputOpen = ReadInto(output_, result_.out);
    if (errorsOpen) errorsOpen = ReadInto(errors_, result_.err);
  }
}

RunResult Session::Finish() {
  while (!Ended()) {
    if (TimeLeftMs() == 0) {
      result_.timedOut = true;
      // The loop goes on after the kill until Ended has reaped the child, so the result also
      // carries the signal.
      kill(child_, SIGKILL);
    }
    Pump(PollStepMs);
  }
  Drain();
  return result_;
}

RunResult Session::Stop(int signal, int graceMs) {
  Signal(signal);
  // The time limit starts afresh: Finish kills the program if it outlasts graceMs after the
  // signal.
  startMs_ = NowMs();
  timeoutMs_ = graceMs;
  return Finish();
}

termios Session::TerminalNow() const {
  termios now = {};
  tcgetattr(terminal_, &now);
  return now;
}

void Session::SetTerminal(const termios& settings) const {
  tcsetattr(terminal_, TCSANOW, &settings);
}

// Of the control characters just VMIN and VTIME count, the two that govern reads outside canonical
// mode.
bool SameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}
