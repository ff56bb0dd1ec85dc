// The video glue with a window back end of the test's own, which stands in for the real one (as
// pc_window's would): it notes each call it is asked and answers as the test scripts it.
#include "pc/video.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/backends/monitor.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/exit.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/text_screen.h"
#include "pc/vga.h"
#include "tests/pc/redirect.h"

namespace {

struct WindowScript {
  bool available = false;  // otherwise none can be made, for `refusal`
  std::string refusal = "no hay pantalla de prueba";
  std::string failingCall;  // the call that answers false, with `failure`
  PcBackendFailure failure;
  bool pollPressesAKey = false;  // each Poll pushes a key, as a key pressed in the window
  bool closed = false;           // the close button was pressed
  bool page = false;             // always there and keeps its last picture, as the browser's page
  std::vector<std::string> calls;
};
WindowScript script;

void Say(const std::string& text) {
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

// Notes each call. Once a call has failed, what follows is written on standard error too, so
// that a death test's report shows it.
class ScriptedWindow final : public PcBackend {
 public:
  ~ScriptedWindow() override {
    script.calls.push_back("deleted");
    if (failed_) Say("deleted\n");
  }
  bool Open() override { return Answer("Open"); }
  bool Show(const PcFrame& frame) override {
    return Answer("Show", frame.dacChanged ? ", DAC changed" : "");
  }
  bool ShowText(const PcTextFrame& frame) override {
    return Answer("ShowText", frame.textMemory == PcTextMemory() ? "" : " elsewhere");
  }
  bool Poll() override {
    if (script.pollPressesAKey) PcPushKey(CharacterKey('x'));
    return Answer("Poll");
  }
  const PcBackendFailure& Failure() const override { return script.failure; }
  bool Closed() const override { return script.closed; }
  bool KeepsLastPicture() const override { return script.page; }

 private:
  void Note(const std::string& call) {
    script.calls.push_back(call);
    if (failed_) Say("after the failure: " + call + "\n");
  }
  bool Answer(const std::string& call, const char* detail = "") {
    Note(call + detail);
    failed_ = failed_ || call == script.failingCall;
    return call != script.failingCall;
  }
  bool failed_ = false;
};

class VideoTest : public testing::Test {
 protected:
  void SetUp() override {
    script = {};
    setenv("PC_VIDEO", "window", 1);
  }
  void TearDown() override {
    script = {};  // other tests find no window to be had
    unsetenv("PC_VIDEO");
  }
};

// The machine as a program starts it, with no argument.
void StartMachine() {
  static char program[] = "polivista";
  static char* argv[] = {program, nullptr};
  PcStart(1, argv);
}

void ShowFrame() {
  while ((PcInPort(PortInputStatus) & StatusRetrace) == 0) {
  }
}

// The window opens at the first wait for a key and shows the text screen while the machine
// waits in text mode, and graphics at each retrace in mode 13h. Its program wrote to no
// terminal, so at the end the window keeps the text screen, which holds a report, until a key
// newer than the end.
TEST_F(VideoTest, TheWindowIsOpenedAtTheFirstKeyWaitAndShowsBothModes) {
  script.available = true;
  static char program[] = "polivista";
  static char model[] = "toro.asc";
  static char* argv[] = {program, model, nullptr};
  PcFilesStart(2, argv);
  PcVideoStart();
  PcKeyPressed();
  PcBiosSetVideoMode(VideoModeGraphics);  // clears the DAC
  ShowFrame();
  ShowFrame();
  PcOutPort(PortDacWriteIndex, 7);
  PcOutPort(PortDacData, 63);
  ShowFrame();
  PcBiosSetVideoMode(VideoModeText);
  ShowFrame();
  PcTextPut('V');  // a report, to be read
  script.pollPressesAKey = true;
  PcVideoStop();
  const std::vector<std::string> expected = {
      "made: pc_tests - toro.asc",  // the program's own name; the locale is not UTF-8
      "Open",
      "ShowText",
      "Poll",
      "Show, DAC changed",
      "Show",
      "Show, DAC changed",
      "ShowText",  // the end: the first key is one pressed before it, and dropped
      "Poll",
      "ShowText",
      "Poll",
      "deleted",
  };
  EXPECT_EQ(script.calls, expected);
}

// A run that ends in graphics (a Ctrl-Break or a fault in the demo) has nothing to read: the
// window closes at once.
TEST_F(VideoTest, AWindowLeftInGraphicsClosesAtTheEnd) {
  script.available = true;
  PcVideoStart();
  PcBiosSetVideoMode(VideoModeGraphics);
  PcVideoStop();
  ASSERT_FALSE(script.calls.empty());
  EXPECT_TRUE(script.calls[0].starts_with("made: ")) << script.calls[0];
  const std::vector<std::string> expected = {"Open", "deleted"};
  EXPECT_EQ(std::vector<std::string>(script.calls.begin() + 1, script.calls.end()), expected);
}

// At the end of a program that wrote to no terminal, the window keeps a text screen with anything
// on it until a key, and is made for that when the program never needed it before (the usage
// text, a missing file). A blank screen is not kept, nor one whose close button was pressed; and
// a window that cannot be had then changes nothing, the program's exit standing.
TEST_F(VideoTest, TheLastTextScreenIsKeptWhenItHoldsTextAndNoTerminalHadIt) {
  const std::vector<std::string> keptUntilAKey = {"made: pc_tests", "Open", "ShowText", "Poll",
                                                  "ShowText",       "Poll", "deleted"};
  struct Case {
    const char* name;
    bool waitedForAKey;  // the window was made before the end
    const char* written;
    bool available;
    bool closed;
    std::vector<std::string> calls;
  } const cases[] = {
      {"the usage text", false, "Uso:", true, false, keptUntilAKey},
      {"a blank screen", false, "   \r\n", true, false, {}},
      {"nothing written",
       true,
       "",
       true,
       false,
       {"made: pc_tests", "Open", "ShowText", "Poll", "deleted"}},
      {"the close button pressed",
       true,
       "Uso:",
       true,
       true,
       {"made: pc_tests", "Open", "ShowText", "Poll", "deleted"}},
      {"no window to be had", false, "Uso:", false, false, {"made: pc_tests"}},
  };
  static char program[] = "polivista";
  static char* argv[] = {program, nullptr};
  for (const Case& c : cases) {
    script = {};
    script.available = c.available;
    script.closed = c.closed;
    script.pollPressesAKey = true;
    PcFilesStart(1, argv);
    PcTextClear();
    PcVideoStart();
    if (c.waitedForAKey) PcKeyPressed();
    for (const char* byte = c.written; *byte != '\0'; ++byte)
      PcTextPut(static_cast<uint8_t>(*byte));
    PcVideoStop();
    EXPECT_EQ(script.calls, c.calls) << c.name;
    PcKeyboardDiscard();
  }
}

// A program that ends before it ever waited (a refused file) and wrote to no terminal has its
// window made to keep its message until a key; the page, always there, is only shown it.
TEST_F(VideoTest, AProgramEndingBeforeItWaitedLeavesItsTextOnTheMonitor) {
  const struct {
    bool page;
    std::vector<std::string> calls;
  } cases[] = {
      {false, {"made: pc_tests", "Open", "ShowText", "Poll", "ShowText", "Poll", "deleted"}},
      {true, {"made: pc_tests", "Open", "ShowText", "deleted"}},  // the program's own name
  };
  for (const auto& c : cases) {
    script = {};
    script.available = true;
    script.page = c.page;
    script.pollPressesAKey = true;
    static char program[] = "polivista";
    static char* argv[] = {program, nullptr};
    PcFilesStart(1, argv);
    PcVideoStart();
    PcWrite("El archivo no contiene nada.");
    PcVideoStop();
    EXPECT_EQ(script.calls, c.calls) << (c.page ? "the page" : "a window");
  }
}

// The way out as the machine registers it: the glue reports the back end's failure, then the
// back end is deleted with no further call.
TEST_F(VideoTest, ABackEndThatCannotGoOnEndsTheRunWithCode3AndItsReason) {
  struct Case {
    const char* name;
    bool available;
    const char* failingCall;
    PcBackendFailure::Kind kind;
    const char* report;
  } const cases[] = {
      {"no window to be had", false, "", PcBackendFailure::Kind::Unavailable,
       "^No se puede abrir la ventana: no hay pantalla de prueba\\. Para ejecutar sin ventana, "
       "use PC_VIDEO=headless\\.\n$"},
      {"the window does not open", true, "Open", PcBackendFailure::Kind::Unavailable,
       "^No se puede abrir la ventana: porque no\\. Para ejecutar sin ventana, use "
       "PC_VIDEO=headless\\.\ndeleted\n$"},
      {"the display is lost", true, "Show", PcBackendFailure::Kind::Lost,
       "^Se ha perdido la ventana: porque no\\. Para ejecutar sin ventana, use "
       "PC_VIDEO=headless\\.\ndeleted\n$"},
  };
  for (const Case& c : cases) {
    script.available = c.available;
    script.failingCall = c.failingCall;
    script.failure = {c.kind, "porque no"};
    EXPECT_EXIT(
        {
          const StandardInput nothing("");
          StartMachine();
          PcBiosSetVideoMode(VideoModeGraphics);
          ShowFrame();
          PcExit(0);
        },
        testing::ExitedWithCode(3), c.report)
        << c.name;
  }
}

}  // namespace

bool PcMonitorAlwaysThere() {
  return script.page;
}

std::unique_ptr<PcBackend> PcCreateMonitorBackend(const std::string& title, std::string& reason) {
  script.calls.push_back("made: " + title);
  if (!script.available) {
    reason = script.refusal;
    return nullptr;
  }
  return std::make_unique<ScriptedWindow>();
}
