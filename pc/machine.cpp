#include "pc/machine.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/devices.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/terminal.h"
#include "pc/video.h"

namespace {

// The signals that end the program from outside, and the faults that would.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGILL};

bool Headless() {
  const char* video = std::getenv("PC_VIDEO");
  return video != nullptr && std::strcmp(video, "headless") == 0;
}

// Ctrl+C while the terminal is not raw. No SA_RESTART: a read waiting for a key returns, and
// the break is acted on at once.
void OnInterrupt(int) {
  PcPushBreak();
}

// The terminal is put back; then the signal, whose handler is reset, ends the program as it
// would have. Only what is safe in a signal handler runs here: the window goes with the process
// (the display server closes it), and no capture is written for a killed run.
void OnEndingSignal(int signal) {
  PcTerminalRestore();
  raise(signal);
}

// A signal that the program was started with ignored, as nohup does with SIGHUP, stays ignored.
bool Ignored(int signal) {
  struct sigaction found = {};
  return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

void InstallSignalHandlers() {
  struct sigaction interrupt = {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);

  struct sigaction ending = {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  for (const int signal : EndingSignals) {
    if (!Ignored(signal)) sigaction(signal, &ending, nullptr);
  }
}

}  // namespace

void PcStart(int argc, char** argv) {
  PcInstallFloatTraps();
  InstallSignalHandlers();
  PcFilesStart(argc, argv);
  PcConsoleStart();
  PcKeyboardStart(Headless());
  PcVideoStart();
}

void PcExit(int code) {
  PcVideoStop();
  PcTerminalRestore();
  std::fflush(stdout);
  std::_Exit(code);
}
