#include "pc/host/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

bool attached = false;
termios found{};
termios rawSettings{};
volatile sig_atomic_t raw = 0;            // the raw settings are in force, as far as we know
volatile sig_atomic_t reapply = 0;        // they are wanted, but someone may have changed them
volatile sig_atomic_t rawBeforeStop = 0;  // they were in force when the process stopped
bool handlingStops = false;

// The signals that stop the process: Ctrl+Z or kill -TSTP, and a read from the terminal (SIGTTIN)
// or a change of its settings (SIGTTOU) while in the background.
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The stop signals are blocked while a handler of one runs, so that putting the terminal back
// from the background raises no SIGTTOU.
void Handle(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int stop : StopSignals) sigaddset(&action.sa_mask, stop);
  sigaction(signal, &action, nullptr);
}

bool Ignored(int signal) {
  struct sigaction current = {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The terminal as found, then the stop itself, as by default. The signal is blocked while this
// runs: raised again, it stops the process once it is unblocked, and the process carries on
// from there when continued.
void OnStop(int signal) {
  const int savedErrno = errno;
  if (raw) rawBeforeStop = 1;
  PcTerminalRestore();
  Handle(signal, SIG_DFL);
  raise(signal);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  Handle(signal, OnStop);
  errno = savedErrno;
}

// The shell has likely put its own settings back while the process was stopped (by SIGTSTP,
// SIGSTOP or a background read): raw mode is taken again at the next read of keys. Not here,
// as a process continued in the background would be stopped again by its tcsetattr.
void OnContinue(int) {
  if (!raw && !rawBeforeStop) return;
  raw = 1;
  reapply = 1;
  rawBeforeStop = 0;
}

// A stop signal the program was started with ignored stays so.
void HandleStops() {
  handlingStops = true;
  for (const int stop : StopSignals) {
    if (!Ignored(stop)) Handle(stop, OnStop);
  }
  Handle(SIGCONT, OnContinue);
}

}  // namespace

void PcTerminalStart() {
  attached = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &found) == 0;
  if (!attached) return;
  rawSettings = found;
  rawSettings.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
  rawSettings.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  rawSettings.c_cc[VMIN] = 1;
  rawSettings.c_cc[VTIME] = 0;
  HandleStops();
}

bool PcTerminalAttached() {
  return attached;
}

// Marked raw before the change: a signal that ends the program right after the change would
// otherwise find the mark unset and leave the terminal raw. Putting back the settings found
// before the change took effect is harmless.
void PcTerminalRaw() {
  if (!attached || (raw && !reapply)) return;
  reapply = 0;
  const sig_atomic_t before = raw;
  raw = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &rawSettings) != 0) raw = before;
}

bool PcTerminalEchoedInterrupt(int siCode) {
  return siCode == SI_KERNEL && attached && (found.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL);
}

void PcTerminalRestore() {
  if (!raw) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  raw = 0;
  reapply = 0;
}

void PcTerminalPutBack() {
  PcTerminalRestore();
}

void PcTerminalDiscardInput() {
  if (attached) tcflush(STDIN_FILENO, TCIFLUSH);
}

void PcTerminalReset() {
  PcTerminalRestore();
  attached = false;
  rawBeforeStop = 0;
  if (!handlingStops) return;
  handlingStops = false;
  for (const int stop : StopSignals) {
    if (!Ignored(stop)) Handle(stop, SIG_DFL);
  }
  Handle(SIGCONT, SIG_DFL);
}
