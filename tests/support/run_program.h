// Runs the built programs as a user runs them: arguments, environment, standard input, on pipes
// or on a pseudo-terminal, always under a time limit so that a program that hangs fails its test
// instead of stopping the suite.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/test_user.h"

struct RunResult {
  std::string out;    // standard output, the bytes as written
  std::string err;    // standard error
  int exitCode = -1;  // -1 when a signal or the time limit ended the program
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool timedOut = false;
};

// The program and its arguments as a command for a shell to run: under the cross build's
// emulator, where there is one.
std::vector<std::string> ProgramCommand(const std::string& program,
                                        const std::vector<std::string>& args);

// Whether these tests run under qemu-user, which emulates a few things of the kernel its own way.
bool RunsUnderQemuUser();

// The arguments of /bin/sh that run `script` on the program's command, which it has as "$@".
std::vector<std::string> ShellCommand(const std::string& script, const std::string& program,
                                      const std::vector<std::string>& args);

// PATH and PC_VIDEO=headless, then `more`; nothing is inherited from the caller.
std::vector<std::string> HeadlessEnv(const std::vector<std::string>& more = {});

struct RunOptions {
  std::vector<std::string> env = HeadlessEnv();
  std::string directory;       // the working directory; the caller's when empty
  int timeoutMs = 20000;       // for the whole run or session
  bool unprivileged = false;   // run as UnprivilegedUser() when started as root
  bool hostTool = false;       // a program of the host (groff, man), not of a cross build
  bool discardErrors = false;  // standard error to /dev/null: a server's messages, never read
  int standardInput = -1;      // a descriptor to be standard input in place of the pipe
};

// Runs the program to its end with `input` on standard input, which then ends.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              std::string_view input = {}, const RunOptions& options = {});

// The same for a function of the test's own, run in a child process (no exec, so nothing of
// `options` but the time limit applies): its exit code is 0 unless it ends the process itself.
RunResult RunFunction(const std::function<void()>& body, std::string_view input = {},
                      const RunOptions& options = {});

// A program running under the test's control: standard input a pipe, or standard input and
// output a pseudo-terminal (standard error stays a pipe). The terminal starts cooked, as a
// shell leaves it, except that output is not post-processed, so the bytes read are the bytes
// written.
class Session {
 public:
  enum class Input { Pipe, Terminal };

  Session(const std::string& program, const std::vector<std::string>& args, Input input,
          const RunOptions& options = {});
  // A function of the test's own, on pipes.
  explicit Session(const std::function<void()>& body, const RunOptions& options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits until standard output holds `text`; false when the time limit passes first or the
  // program ends without writing it.
  bool WaitForOutput(std::string_view text);

  // Terminal only: waits until the program has turned line input off (raw mode).
  bool WaitForRawMode();

  // False once the program has ended.
  bool Running() { return !Ended(); }

  // Standard output as read so far.
  const std::string& OutputSoFar() const { return result_.out; }

  void Type(std::string_view bytes);
  void CloseInput();
  // Terminal only: closes its master side, as a terminal emulator that goes away does (the
  // terminal hangs up); what the program writes from then on is lost.
  void HangUp();
  void Signal(int signal);
  // Terminal only: sends `signal` to the terminal's foreground process group, as its keys do.
  void SignalForeground(int signal);

  // Waits for the end (killing the program at the time limit) and collects the rest of its
  // output.
  RunResult Finish();

  // Sends `signal` and waits for the end, killing the program when it has not ended within
  // `graceMs`: the end of one that runs past the time limit, as a server does.
  RunResult Stop(int signal, int graceMs = 10000);

  // Terminal only: the settings before the start and now.
  const termios& TerminalBefore() const { return before_; }
  termios TerminalNow() const;
  // Terminal only: sets the settings, as a shell does when it takes the terminal back.
  void SetTerminal(const termios& settings) const;

 private:
  // Forks, connects the child's standard input, output and error, and runs `inChild` there.
  void Start(const std::function<void()>& inChild, Input input);
  // Moves bytes for up to `waitMs`: input to the program, its output to `out_` and `err_`.
  void Pump(int waitMs);
  bool Ended();
  void Drain();
  int TimeLeftMs() const;

  pid_t child_ = -1;
  int input_ = -1;   // our end of standard input (the terminal's master side)
  int output_ = -1;  // our end of standard output (the same master side on a terminal)
  int errors_ = -1;
  int terminal_ = -1;  // the terminal's slave side, kept open to read its settings
  termios before_ = {};
  std::string pendingInput_;
  RunResult result_;
  bool ended_ = false;
  int timeoutMs_;
  long long startMs_;
};

// A directory that every user can enter, holding a copy of the program: what a program run as
// the unprivileged user must reach, wherever the checkout and the temporary directory are. The
// test puts the files of its case into Directory(); all is removed with the stage.
class UnprivilegedStage {
 public:
  explicit UnprivilegedStage(const std::string& program);

  // Empty when the stage is ready; otherwise what is missing.
  const std::string& Problem() const { return problem_; }
  const std::string& Directory() const { return scratch_.Path(); }

  // Runs the copy from Directory() as the unprivileged user, with HeadlessEnv(`env`).
  RunResult Run(const std::vector<std::string>& args, std::string_view input,
                const std::vector<std::string>& env = {}) const;

 private:
  ScratchDirectory scratch_;
  std::string program_;
  std::string problem_;
};

// Whether the two settings are the same in every field a program changes for raw mode.
bool SameTerminalSettings(const termios& a, const termios& b);
