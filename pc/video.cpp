// The video glue: picks the back end from PC_VIDEO, sets the clock to match it, and passes on
// mode sets and retraces to it and to the screen capture, and the text screen while the machine
// waits for keys in text mode. Every call into the back end runs as host code.
#include "pc/video.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "pc/backends/headless.h"
#include "pc/backends/monitor.h"
#include "pc/bios.h"
#include "pc/capture/capture.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/exit.h"
#include "pc/files.h"
#include "pc/host/host_files.h"
#include "pc/host/host_locale.h"
#include "pc/host/host_text.h"
#include "pc/host/trap_guard.h"
#include "pc/host/watch.h"
#include "pc/host/write_all.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/screen.h"
#include "pc/text_screen.h"
#include "pc/vga.h"

namespace {

constexpr int ExitBadSetting = 2;
constexpr int ExitNoWindow = 3;
constexpr int WindowStartLimitSeconds =
    5;                                // for a display that takes the connection, then is silent
constexpr int CursorBlinkFrames = 8;  // shown for 8 display frames, hidden for 8
constexpr int KeepWaitMs = 10;        // between looks for the key that ends the last screen

// Owned here and deleted only by PcVideoStop, PcVideoReset and a restart: held in a unique_ptr of
// static storage, it would also be torn down by the static destructors that an exit() from inside a
// host library runs, on a display that may be gone.
PcBackend* backend = nullptr;
bool windowPending = false;  // the window is wanted and not yet made
bool windowMade = false;     // and made since, and it has not failed
bool dacChanged = true;      // since the last frame handed to the back end
bool restarting = false;     // on a file dropped: the program starts again, nothing is kept

const uint8_t* VideoMemory() {
  return PcPointer(ScreenSegment, 0);
}

bool InGraphics() {
  return PcBiosVideoMode() == VideoModeGraphics;
}

// An unset or empty variable counts as absent.
const char* Setting(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

[[noreturn]] void BadSetting(const char* variable, const char* value, const char* explanation) {
  {
    PcTrapGuard guard;
    std::fprintf(stderr, "%s=%s: %s\n", variable, PcHostTextFor(STDERR_FILENO, value).c_str(),
                 explanation);
  }
  PcExit(ExitBadSetting);
}

bool WantsWindow() {
  const PcVideoSetting chosen = PcVideoChosen();
  if (chosen != PcVideoSetting::Unknown) return chosen == PcVideoSetting::Window;
  BadSetting("PC_VIDEO", Setting("PC_VIDEO"),
             "no vale; use PC_VIDEO=window (con ventana) o PC_VIDEO=headless (sin ventana)");
}

// Why there is no window and how to run without one, as one line.
std::string NoWindowLine(const PcBackendFailure& failure) {
  const std::string reason = PcHostTextFor(STDERR_FILENO, failure.reason);
  std::string line;
  if (failure.kind == PcBackendFailure::Kind::Lost) {
    line = "Se ha perdido la ventana: " + reason + ".";
  } else {
    line = "No se puede abrir la ventana" + (reason.empty() ? "" : ": " + reason) + ".";
  }
  return line + " Para ejecutar sin ventana, use PC_VIDEO=headless.\n";
}

// Ends the program, exit code 3, saying why there is no window.
[[noreturn]] void NoWindow(const PcBackendFailure& failure) {
  windowMade = false;
  {
    PcTrapGuard guard;
    std::fputs(NoWindowLine(failure).c_str(), stderr);
  }
  PcExit(ExitNoWindow);
}

// The window's start waits on the display, which may take the connection and then never answer
// (or be stopped): the start has a time limit, and Ctrl-Break ends it at any moment. Either ends
// the program from its signal handler, which does only what is safe there: the line made before
// the start written, the signal-safe way out (the terminal put back), the exit code.
class WindowStartWatch {
 public:
  WindowStartWatch() {
    const char* display = std::getenv("DISPLAY");
    silentDisplayLine =
        NoWindowLine({PcBackendFailure::Kind::Unavailable,
                      "la pantalla " + std::string(display != nullptr ? display : "") +
                          " no responde en " + std::to_string(WindowStartLimitSeconds) + " s"});
    watch_.emplace(WindowStartLimitSeconds, OnSilentDisplay, OnInterrupt);
  }

 private:
  static void OnSilentDisplay() {
    PcWriteAll(STDERR_FILENO, silentDisplayLine.data(), silentDisplayLine.size());
    PcExitFromSignalHandler(ExitNoWindow);
  }

  static void OnInterrupt(bool echoed) { PcConsoleBreakNow(echoed); }

  static inline std::string silentDisplayLine;
  std::optional<PcHostWatch> watch_;
};

// Calls the back end as host code; one that cannot go on ends the program.
template <typename Call>
void UseBackend(Call call) {
  bool fine = false;
  {
    PcTrapGuard guard;
    fine = call(*backend);
  }
  if (!fine) NoWindow(backend->Failure());
}

// Between the parts of the window's title. A hyphen where the locale is not UTF-8, as SDL
// passes the title to X in the locale's encoding.
const char* TitleDash() {
  return PcHostLocaleIsUtf8() ? " \u2014 " : " - ";
}

// "polivista — modelo.asc": the program and the file it shows.
std::string WindowTitle() {
  std::string title = PcHostProgramName();
  if (PcParamCount() < 1) return title;
  return title + TitleDash() + PcParamStr(1);
}

// The title of a last screen kept: what became of the program, and how to close the window.
// "polivista — modelo.asc — terminado, pulsa una tecla para cerrar"; after a run-time error
// "error de ejecución 5 (acceso denegado)" in place of "terminado", and after a file that is not
// there to open, "error 2 (archivo no encontrado)".
std::string EndedTitle() {
  std::string state = "terminado";
  if (const int code = PcRunErrorCode(); code != 0) {
    state = "error de ejecuci\u00f3n " + std::to_string(code) + " (" + PcErrorMeaning(code) + ")";
  } else if (const int error = PcFileExistsError(); error != 0 && PcExitCode() != 0) {
    state = "error " + std::to_string(error) + " (" + PcErrorMeaning(error) + ")";
  }
  return WindowTitle() + TitleDash() + state + ", pulsa una tecla para cerrar";
}

// Makes and opens the window; false, with `failure` saying why, when there is none to have.
bool OpenWindow(PcBackendFailure& failure) {
  std::string reason;
  std::unique_ptr<PcBackend> window;
  std::optional<WindowStartWatch> watch;
  if (!PcMonitorAlwaysThere()) watch.emplace();
  {
    PcTrapGuard guard;
    window = PcCreateMonitorBackend(WindowTitle(), reason);
  }
  if (window == nullptr) {
    failure = {PcBackendFailure::Kind::Unavailable, reason};
    return false;
  }
  backend = window.release();
  windowMade = true;
  bool open = false;
  {
    PcTrapGuard host;
    open = backend->Open();
  }
  if (!open) {
    windowMade = false;
    failure = backend->Failure();
  }
  return open;
}

// The window is made and opened the first time the machine needs it: when the program waits for
// a key or enters graphics mode. So the usage text and a missing file are answered without a
// display, unless the window has to keep them (KeepLastTextScreen).
void MakePendingWindow() {
  if (!windowPending) return;
  windowPending = false;
  PcBackendFailure failure;
  if (!OpenWindow(failure)) NoWindow(failure);
}

void EndBackend() {
  PcBackend* const ending = backend;
  backend = nullptr;
  PcTrapGuard guard;
  delete ending;
}

void StartCapture() {
  const char* name = Setting("PC_CAPTURE");
  if (name == nullptr) return;
  if (const char* problem = PcCaptureStart(name)) BadSetting("PC_CAPTURE", name, problem);
}

// Leaving graphics ends the capture's session; entering it makes the window if it is still to
// come. Text mode clears the console's screen, which acts on a pending Ctrl-Break.
void OnModeSet(uint8_t oldMode, uint8_t newMode) {
  const bool wasGraphics = oldMode == VideoModeGraphics;
  const bool isGraphics = newMode == VideoModeGraphics;
  if (wasGraphics && !isGraphics) PcCaptureEnd(VideoMemory(), PcDacEntries());
  if (isGraphics) {
    MakePendingWindow();
    PcCaptureBegin(VideoMemory(), PcDacEntries());
  }
  if (newMode == VideoModeText) PcClearScreen();
}

// A retrace shows the screen, in graphics mode.
void OnRetrace() {
  if (!InGraphics()) return;
  if (backend) {
    const PcFrame frame{VideoMemory(), PcDacEntries(), dacChanged};
    dacChanged = false;
    UseBackend([&frame](PcBackend& b) { return b.Show(frame); });
  }
  PcCaptureFrame(VideoMemory(), PcDacEntries());
}

void OnDacWritten() {
  dacChanged = true;
}

// The cursor's blink, on the machine's clock: it is shown for the first half of each period.
constexpr uint64_t BlinkPhaseDots = FrameDots * CursorBlinkFrames;

void ShowTextScreen() {
  const uint64_t now = PcClockNow();
  const PcTextFrame frame{PcTextMemory(), PcTextCursor(), now / BlinkPhaseDots % 2 == 0,
                          BlinkPhaseDots - now % BlinkPhaseDots};
  UseBackend([&frame](PcBackend& b) { return b.ShowText(frame); });
}

// A file dropped on the window while the program waits in text mode (at its first prompt, or
// on its last screen kept) starts the program again on that file, as if started with it: the
// window is closed first, and the new run opens its own. One dropped in graphics is dropped.
void RestartOnDroppedFile() {
  std::string dropped;
  {
    PcTrapGuard guard;
    dropped = backend->TakeDroppedFile();
  }
  if (dropped.empty() || InGraphics()) return;
  restarting = true;
  windowMade = false;
  EndBackend();
  PcRestartWith(PcParamStr(0), dropped.c_str());
}

// The keyboard wants its keys: the window is needed from the first wait on. In text mode the
// back end is shown the text screen first, as it stands.
void PollBackend() {
  MakePendingWindow();
  if (backend == nullptr) return;
  if (!InGraphics()) ShowTextScreen();
  UseBackend([](PcBackend& b) { return b.Poll(); });
  RestartOnDroppedFile();
}

// True when no cell of the text screen holds a character, as after a mode set with nothing
// written since: there is nothing to read.
bool TextScreenBlank() {
  const uint8_t* cells = PcTextMemory();
  for (int at = 0; at < TextScreenBytes; at += TextCellBytes) {
    if (cells[at] != ' ' && cells[at] != 0) return false;
  }
  return true;
}

// The window for the last screen, made now if the program ended before it needed one (the
// usage text, a missing file): quietly none where it cannot be had, as the program's own exit
// code stands.
bool WindowForLastScreen() {
  if (windowMade) return true;
  if (!windowPending) return false;
  windowPending = false;
  PcBackendFailure ignored;
  return OpenWindow(ignored);
}

// When the program wrote to no terminal, the window is the only place its last words can be
// read: a text screen with anything on it is kept until a key, Ctrl-Break or the close button;
// the keys pressed before the end are dropped, and so are the repeats of one still held (an Esc
// held down a little long). Not after the close button was pressed, which ends the program at
// once. A monitor that keeps its last picture itself (the browser's page) is only shown it, and
// one that is always there is made for it, so that a program refused before it waited for
// anything still leaves its message on the screen.
void KeepLastTextScreen() {
  if (InGraphics() || restarting) return;
  if (windowPending && PcMonitorAlwaysThere()) MakePendingWindow();
  if (windowMade && backend->KeepsLastPicture()) {
    ShowTextScreen();
    return;
  }
  if (PcConsoleToTerminal() || TextScreenBlank() || !WindowForLastScreen()) return;
  if (backend->Closed()) return;
  // The keys pressed before the screen was kept go first, and a key still held then repeats into
  // nothing; then the title says that a key closes it: a key pressed once the title shows it is
  // never among those discarded.
  PcKeyboardGather(0);
  PcKeyboardDiscard();
  backend->IgnoreKeyRepeats();
  UseBackend([](PcBackend& b) { return b.Retitle(EndedTitle()); });
  while (!PcKeyboardHasKey() && !PcKeyboardConsumeBreak()) PcKeyboardGather(KeepWaitMs);
}

}  // namespace

PcVideoSetting PcVideoChosen() {
  const char* video = Setting("PC_VIDEO");
  if (video == nullptr || std::strcmp(video, "window") == 0) return PcVideoSetting::Window;
  if (std::strcmp(video, "headless") == 0) return PcVideoSetting::Headless;
  return PcVideoSetting::Unknown;
}

void PcVideoStart() {
  if (WantsWindow()) {
    windowPending = true;
    PcClockUseRealTime(true);
  } else {
    backend = PcCreateHeadlessBackend().release();
    PcClockUseRealTime(false);
  }
  PcBiosSetModeSink(OnModeSet);
  PcVgaSetSink({OnRetrace, OnDacWritten});
  PcKeyboardSetPump(PollBackend);
  StartCapture();
}

void PcVideoStop() {
  if (InGraphics()) PcCaptureEnd(VideoMemory(), PcDacEntries());
  PcCaptureStop();
  KeepLastTextScreen();
  windowPending = false;
  windowMade = false;
  EndBackend();
}

void PcVideoReset() {
  restarting = false;
  windowPending = false;
  windowMade = false;
  dacChanged = true;
  PcCaptureStop();
  EndBackend();
}
