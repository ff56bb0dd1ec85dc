// The window as a user meets it: polivista started in a terminal (a pseudo-terminal) with a real
// X server as its display (Xvfb, started here), keys pressed in its window with xdotool, the
// window seen through ImageMagick's import, and the close button pressed the way a window manager
// presses it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/expected_files.h"
#include "tests/support/gif_image.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/staged_install.h"

// Last: Xlib defines macros (None, Bool, ...) that clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto PictureTimeout = 20s;

// What follows a program's name in its window's class: nothing on Linux; under Wine, which
// names the class after the executable, ".exe" (in a pattern for xdotool's search).
#ifndef PROGRAM_SUFFIX
#define PROGRAM_SUFFIX ""
#endif

// ----- Host tools -----

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// ----- What the window shows -----

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Red = 0xFF0000;    // top of the first ramp, DAC (63, 0, 0)
constexpr uint32_t Green = 0x00FF00;  // top of the second ramp, DAC (0, 63, 0)

// A binary PPM as a shot; an empty shot when it is none.
Shot ShotFromPpm(const std::string& ppm) {
  Shot shot;
  std::istringstream in(ppm);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  in.get();
  const size_t size = static_cast<size_t>(shot.width) * shot.height * 3;
  if (magic != "P6" || maxValue != 255 || ppm.size() < static_cast<size_t>(in.tellg()) + size) {
    return {};
  }
  shot.rgb.assign(ppm.end() - static_cast<std::ptrdiff_t>(size), ppm.end());
  return shot;
}

// The window's contents, from import; an empty shot when they cannot be had.
Shot TakeShot(const std::string& window) {
  return ShotFromPpm(Output("import -window " + window + " -depth 8 ppm:- 2>/dev/null"));
}

// Writes a shot as a PNG, through ImageMagick.
void WriteShot(const Shot& shot, const std::string& png) {
  FILE* pipe = popen(("convert ppm:- -strip '" + png + "'").c_str(), "w");
  if (pipe == nullptr) return;
  std::fprintf(pipe, "P6\n%d %d\n255\n", shot.width, shot.height);
  std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), pipe);
  pclose(pipe);
}

std::map<uint32_t, int> Colours(const Shot& shot) {
  std::map<uint32_t, int> colours;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) ++colours[shot.At(x, y)];
  }
  return colours;
}

bool OnlyColours(const Shot& shot, uint32_t background, uint32_t foreground) {
  const auto colours = Colours(shot);
  return colours.size() == 2 && colours.count(background) == 1 && colours.count(foreground) == 1;
}

// Shaded in the green ramp: only greens, several levels of them.
bool ShadedGreen(const Shot& shot) {
  const auto colours = Colours(shot);
  const bool allGreen = std::all_of(colours.begin(), colours.end(), [](const auto& entry) {
    return (entry.first & 0xFF00FF) == 0;
  });
  return !shot.rgb.empty() && allGreen && colours.size() >= 6;
}

struct Box {
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;  // inclusive
  int bottom = -1;
  double Width() const { return right - left + 1; }
  double Height() const { return bottom - top + 1; }
  double CentreX() const { return (left + right + 1) / 2.0; }
  double CentreY() const { return (top + bottom + 1) / 2.0; }
};

// Where anything but black is.
Box Drawn(const Shot& shot) {
  Box box;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) == Black) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// A 320x200 screen scaled by nearest neighbour to 960x720 makes every screen pixel a block 3
// wide and 3 or 4 tall: colours change only at columns divisible by 3, and never after fewer
// than 3 equal rows.
bool BlocksOfThreeByThreeOrFour(const Shot& shot) {
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 1; x < shot.width; ++x) {
      if (shot.At(x, y) != shot.At(x - 1, y) && x % 3 != 0) return false;
    }
  }
  int equalRows = 1;
  for (int y = 1; y < shot.height; ++y) {
    const bool same =
        std::equal(shot.rgb.begin() + (y - 1) * shot.width * 3,
                   shot.rgb.begin() + y * shot.width * 3, shot.rgb.begin() + y * shot.width * 3);
    if (same) {
      ++equalRows;
      continue;
    }
    if (equalRows < 3) return false;
    equalRows = 1;
  }
  return true;
}

// Takes shots of the window until one passes `wanted`, for at most PictureTimeout; returns the
// last shot taken.
Shot WaitForShot(const std::string& window, const std::function<bool(const Shot&)>& wanted) {
  const auto deadline = Clock::now() + PictureTimeout;
  Shot shot;
  do {
    shot = TakeShot(window);
    if (!shot.rgb.empty() && wanted(shot)) break;
    std::this_thread::sleep_for(50ms);
  } while (Clock::now() < deadline);
  return shot;
}

// ----- The text screen in the window -----

// The font's glyph of each character, read from the font file the programs embed, with its
// Unicode table (PSF1: 4 bytes of header, 512 glyphs of 16 bytes, then for each glyph its
// characters as 16-bit values ended by FFFFh, sequences after FFFEh).
std::map<char32_t, std::vector<uint8_t>> FontGlyphs() {
  const std::string font = Output("gzip -dc '" VGA_FONT "'");
  std::map<char32_t, std::vector<uint8_t>> glyphs;
  if (font.size() < 4 + 512 * 16 || font[0] != 0x36 || font[1] != 0x04) return glyphs;
  size_t glyph = 0;
  bool sequence = false;
  for (size_t at = 4 + 512 * 16; at + 1 < font.size() && glyph < 512; at += 2) {
    const char32_t c = static_cast<uint8_t>(font[at]) | static_cast<uint8_t>(font[at + 1]) << 8;
    if (c == 0xFFFF) {
      ++glyph;
      sequence = false;
    } else if (c == 0xFFFE) {
      sequence = true;
    } else if (!sequence && glyphs.count(c) == 0) {
      glyphs[c].assign(font.begin() + 4 + glyph * 16, font.begin() + 4 + glyph * 16 + 16);
    }
  }
  return glyphs;
}

constexpr uint32_t Grey = 0xAAAAAA;  // the text screen's light grey

// Whether the cell at `column`, `row` of the text screen (80x25 cells of 9x16 dots, scaled to
// the whole shot) shows `glyph` in grey on black, its ninth column blank: each dot looked at in
// the window pixel under the dot's centre.
bool CellShows(const Shot& shot, int column, int row, const std::vector<uint8_t>& glyph) {
  if (shot.rgb.empty() || glyph.size() != 16) return false;
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      const bool on = dot < 8 && (glyph[line] & (0x80 >> dot)) != 0;
      const int x = static_cast<int>((column * 9 + dot + 0.5) * shot.width / 720);
      const int y = static_cast<int>((row * 16 + line + 0.5) * shot.height / 400);
      if (shot.At(x, y) != (on ? Grey : Black)) return false;
    }
  }
  return true;
}

// A character on the text screen: where, and its Unicode character (code page 437's A0h is á).
struct ShownCharacter {
  int column;
  int row;
  char32_t character;
};

bool ShowsCharacters(const Shot& shot, const std::vector<ShownCharacter>& characters) {
  static const auto glyphs = FontGlyphs();
  return std::all_of(characters.begin(), characters.end(), [&shot](const ShownCharacter& c) {
    const auto glyph = glyphs.find(c.character);
    return glyph != glyphs.end() && CellShows(shot, c.column, c.row, glyph->second);
  });
}

// The cursor: lines 13 and 14 of its cell in grey, all nine dots, the other lines black.
bool ShowsCursorAt(const Shot& shot, int column, int row) {
  if (shot.rgb.empty()) return false;
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      const int x = static_cast<int>((column * 9 + dot + 0.5) * shot.width / 720);
      const int y = static_cast<int>((row * 16 + line + 0.5) * shot.height / 400);
      if (shot.At(x, y) != (line == 13 || line == 14 ? Grey : Black)) return false;
    }
  }
  return true;
}

// The window's _NET_WM_NAME, on the display in DISPLAY, as a window manager reads it: its type
// and its bytes as they are (xprop would show them as the test's locale can, in octal under
// LC_ALL=C).
std::string NetWmName(const std::string& window) {
  Display* display = XOpenDisplay(std::getenv("DISPLAY"));
  if (display == nullptr) return "no display";
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* bytes = nullptr;
  std::string name = "no _NET_WM_NAME";
  if (XGetWindowProperty(display, std::stoul(window), XInternAtom(display, "_NET_WM_NAME", False),
                         0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                         &bytes) == Success &&
      type != None) {
    char* typeName = XGetAtomName(display, type);
    name = std::string(typeName) + ": " + std::string(reinterpret_cast<char*>(bytes), count);
    XFree(typeName);
  }
  if (bytes != nullptr) XFree(bytes);
  XCloseDisplay(display);
  return name;
}

// ----- Drag and drop -----

// Whether `window` says it takes drops (XdndAware), as a file manager asks before it drags.
bool TakesDrops(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* bytes = nullptr;
  const bool aware =
      XGetWindowProperty(display, window, XInternAtom(display, "XdndAware", False), 0, 1, False,
                         XA_ATOM, &type, &format, &count, &after, &bytes) == Success &&
      type == XA_ATOM && count == 1;
  if (bytes != nullptr) XFree(bytes);
  return aware;
}

// The next event for `source` within `timeout`; false when none came.
bool NextEvent(Display* display, XEvent& event, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (XPending(display) == 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  XNextEvent(display, &event);
  return true;
}

// Drags `uris` (a text/uri-list) onto `target` and drops it there as a file manager does, by
// the X drag-and-drop protocol, version 5: XdndEnter and XdndPosition, the target's XdndStatus,
// XdndDrop, the selection converted for the target, its XdndFinished. Empty when it went so;
// else what went wrong.
std::string DropUriList(const std::string& displayName, const std::string& target,
                        const std::string& uris) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return "no display";
  const Window to = std::stoul(target);
  const Window source =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  const Atom selection = atom("XdndSelection");
  const Atom uriList = atom("text/uri-list");
  const auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
  };
  std::string problem;
  if (!TakesDrops(display, to)) problem = "the window is not XdndAware";
  XSetSelectionOwner(display, selection, source, CurrentTime);
  send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
  send("XdndPosition", 0, 100L << 16 | 100, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
  bool finished = false;
  bool dropped = false;
  XEvent event;
  while (problem.empty() && !finished && NextEvent(display, event, 10000ms)) {
    if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
      if ((event.xclient.data.l[1] & 1) == 0) problem = "the window refused the drop";
      if (!dropped) send("XdndDrop", 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      reply.xselection.property = None;
      if (request.target == uriList) {
        XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()),
                        static_cast<int>(uris.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
      finished = true;
    }
  }
  if (problem.empty() && !finished) problem = "no XdndFinished";
  XDestroyWindow(display, source);
  XCloseDisplay(display);
  return problem;
}

// A file's URI, its bytes outside the unreserved ones percent-encoded.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

// ----- The X server -----

// Xvfb on a display number it picks itself and writes on its standard output, for as long as
// the object lives; its messages on standard error are not kept (left in a pipe, they would
// stop it once the pipe is full). DisplayName() is empty when it did not start. Its keys do not
// repeat unless `more` turns repeating on ("r"): xdotool's key is a tap, which a loaded machine
// that holds xdotool up between the press and the release would make a key held down, repeated.
class XServer {
 public:
  explicit XServer(const char* screen = "1280x1024x24", const std::vector<std::string>& more = {})
      : session_("/usr/bin/env", Arguments(screen, more), Session::Input::Pipe, Options()) {
    if (session_.WaitForOutput("\n")) {
      const std::string& out = session_.OutputSoFar();
      display_ = ":" + out.substr(0, out.find('\n'));
    }
  }
  ~XServer() { Stop(SIGTERM); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& DisplayName() const { return display_; }
  // Ends the server with `signal` and waits for its end.
  void Stop(int signal) { session_.Stop(signal); }

 private:
  static std::vector<std::string> Arguments(const char* screen,
                                            const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", "1",   "-screen",  "0",
                                          screen, "-nolisten",  "tcp", "-noreset", "-r"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  // The test's PATH, which found it installed; 10 s to start.
  static RunOptions Options() {
    RunOptions options;
    const char* path = std::getenv("PATH");
    options.env = {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")};
    options.timeoutMs = 10000;
    options.hostTool = true;
    options.discardErrors = true;
    return options;
  }

  Session session_;
  std::string display_;
};

class WindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!OnPath(tool)) {
        skipReason_ = std::string(tool) + " is not installed (scripts/install-deps installs it)";
        return;
      }
    }
    server_ = std::make_unique<XServer>();
    display_ = server_->DisplayName();
  }

  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display_.c_str(), 1);  // for xdotool and import
  }

  static const std::string& TestDisplay() { return display_; }

  // Runs xdotool on the test's display.
  static std::string XDoTool(const std::string& arguments) {
    return Output("timeout 20 xdotool " + arguments + " 2>/dev/null");
  }

  // For polivista in a terminal, on the model `icosfera.asc` (a sphere, round whichever way it
  // turns), with the test's X server as its display.
  static RunOptions DemoOptions(const std::string& display = display_) {
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display};
    options.directory = MODELS_DIR;
    options.timeoutMs = 60000;
    return options;
  }

  // Presses the start key in the terminal; the window, once it shows the first picture.
  static std::string StartDemo(Session& session) {
    if (!session.WaitForOutput("Presiona una tecla para empezar...") || !session.WaitForRawMode()) {
      ADD_FAILURE() << "no start prompt\n" << session.Finish().err;
      return {};
    }
    session.Type(" ");
    const auto deadline = Clock::now() + PictureTimeout;
    while (Clock::now() < deadline) {
      std::istringstream ids(
          XDoTool("search --onlyvisible --classname '^polivista" PROGRAM_SUFFIX "$'"));
      std::string window;
      ids >> window;
      if (!window.empty() && OnlyColours(TakeShot(window), Black, Red)) return window;
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "no window with the wireframe appeared";
    return {};
  }

  // The program's window, once it is shown.
  static std::string FindWindow(const std::string& program = "polivista") {
    const auto deadline = Clock::now() + PictureTimeout;
    while (Clock::now() < deadline) {
      std::istringstream ids(
          XDoTool("search --onlyvisible --classname '^" + program + PROGRAM_SUFFIX "$'"));
      std::string window;
      ids >> window;
      if (!window.empty()) return window;
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  static void Press(const std::string& window, const std::string& key) {
    XDoTool("windowfocus --sync " + window + " key " + key);
  }

  // What a window manager sends when the close button is pressed.
  static void RequestClose(const std::string& window, const std::string& on = display_) {
    Display* display = XOpenDisplay(on.c_str());
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
  }

 private:
  static inline std::unique_ptr<XServer> server_;
  static inline std::string display_;
  static inline std::string skipReason_;
};

const std::regex FrameRateLine("Velocidad alcanzada: ([0-9]+\\.[0-9]{2}) cuadros por segundo\r\n");

TEST_F(WindowTest, ShowsTheDemoAndTakesItsKeys) {
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, DemoOptions());
  const std::string window = StartDemo(session);
  ASSERT_FALSE(window.empty());
  const auto started = Clock::now();
  // The title in UTF-8, as window managers read it (this xdotool reads only Latin-1 titles).
  EXPECT_EQ(NetWmName(window), "UTF8_STRING: polivista \u2014 icosfera.asc");

  const Shot wireframe = TakeShot(window);
  EXPECT_EQ(wireframe.width, 960);
  EXPECT_EQ(wireframe.height, 720);
  EXPECT_TRUE(OnlyColours(wireframe, Black, Red));
  EXPECT_TRUE(BlocksOfThreeByThreeOrFour(wireframe));

  Press(window, "Return");
  const Shot green =
      WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Green); });
  EXPECT_TRUE(OnlyColours(green, Black, Green)) << "Enter did not switch to the green ramp";

  Press(window, "s");
  const Shot shaded = WaitForShot(window, ShadedGreen);
  ASSERT_TRUE(ShadedGreen(shaded)) << "S did not switch to flat shading";
  EXPECT_TRUE(BlocksOfThreeByThreeOrFour(shaded));
  // The sphere's disc, its screen pixels 1.2 times taller than wide, centred in the window.
  const Box disc = Drawn(shaded);
  EXPECT_NEAR(disc.Height() / disc.Width(), 1.2, 0.05);
  EXPECT_NEAR(disc.CentreX(), 480, 6);
  EXPECT_NEAR(disc.CentreY(), 360, 6);

  // A window wider than 4:3: the picture fills its height, black bars on both sides.
  XDoTool("windowsize --sync " + window + " 1000 500");
  // Right after the resize the server still shows the old picture in the corner; wait for the
  // first one drawn for the new size, centred.
  const Shot wide = WaitForShot(window, [](const Shot& s) {
    return s.width == 1000 && s.height == 500 && ShadedGreen(s) &&
           std::abs(Drawn(s).CentreY() - 250) < 6;
  });
  ASSERT_EQ(wide.width, 1000);
  ASSERT_EQ(wide.height, 500);
  const int pictureWidth = 667;  // 500 * 4 / 3
  const int bar = (1000 - pictureWidth) / 2;
  const Box small = Drawn(wide);
  EXPECT_GE(small.left, bar);
  EXPECT_LT(small.right, bar + pictureWidth);
  EXPECT_NEAR(small.Height() / small.Width(), 1.2, 0.05);
  EXPECT_NEAR(small.Height() / disc.Height(), 500.0 / 720.0, 0.03);
  EXPECT_NEAR(small.CentreX(), 500, 6);
  EXPECT_NEAR(small.CentreY(), 250, 6);

  Press(window, "space");
  Press(window, "m");
  const Shot back = WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Green); });
  EXPECT_TRUE(OnlyColours(back, Black, Green)) << "M did not switch back to the wireframe";

  std::this_thread::sleep_until(started + 2s);  // long enough for a frame rate worth checking
  Press(window, "Escape");
  const RunResult result = session.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  std::smatch rate;
  ASSERT_TRUE(std::regex_search(result.out, rate, FrameRateLine)) << result.out;
  // Paced by the 70.086 Hz display, not running free: at most one frame per refresh, and whole
  // ticks make the figure of a run of two seconds up to 4 per cent high.
  EXPECT_GT(std::stod(rate[1]), 0.0);
  EXPECT_LT(std::stod(rate[1]), 75.0);
}

// With the window the recording runs on the real clock: it lasts as long as the demo stayed in
// graphics, from before the window first showed a picture to after Esc was pressed, within the
// 2 ms that the machine's clock may read behind real time.
TEST_F(WindowTest, RecordsTheDemoAtTheSpeedItRan) {
  const ScratchDirectory dir("window-recording");
  const std::string gif = dir.Path() + "/demo.gif";
  RunOptions options = DemoOptions();
  options.env.push_back("PC_CAPTURE=" + gif);
  const auto launched = Clock::now();
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
  const std::string window = StartDemo(session);
  ASSERT_FALSE(window.empty());
  const auto shown = Clock::now();
  std::this_thread::sleep_for(1s);
  const auto pressed = Clock::now();
  Press(window, "Escape");
  const RunResult result = session.Finish();
  const auto ended = Clock::now();
  EXPECT_EQ(result.exitCode, 0) << result.err;

  GifAnimation animation;
  std::string reason;
  ASSERT_TRUE(ReadGif(gif, animation, &reason)) << reason;
  const auto hundredths = [](Clock::duration d) {
    return std::chrono::duration<double>(d).count() * 100;
  };
  EXPECT_GE(animation.Length(), hundredths(pressed - shown - 2ms));
  EXPECT_LE(animation.Length(), std::ceil(hundredths(ended - launched + 2ms)));
  // The wireframe in the red ramp, on black.
  for (const GifFrame& frame : animation.frames) {
    for (size_t i = 0; i < frame.rgb.size(); i += 3) {
      const uint32_t colour = frame.rgb[i] << 16 | frame.rgb[i + 1] << 8 | frame.rgb[i + 2];
      ASSERT_TRUE(colour == Black || colour == Red) << std::hex << colour;
    }
  }
}

TEST_F(WindowTest, CloseButtonEndsTheRunLikeEsc) {
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, DemoOptions());
  const std::string window = StartDemo(session);
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(200ms);  // a few BIOS ticks, so that the report has a rate
  RequestClose(window);
  const RunResult result = session.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::regex_search(result.out, FrameRateLine)) << result.out;
}

TEST_F(WindowTest, CtrlCInTheWindowIsCtrlBreak) {
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, DemoOptions());
  const std::string window = StartDemo(session);
  ASSERT_FALSE(window.empty());
  Press(window, "ctrl+c");
  const RunResult result = session.Finish();
  EXPECT_EQ(result.exitCode, 255) << result.err;
  EXPECT_TRUE(result.out.ends_with("^C\r\n")) << result.out;
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
}

// The X server goes away under a running demo, as when a display server is stopped or crashes
// (or a forwarded session drops): the run ends at once with the code of a window that cannot be
// had and one line of its own, the terminal as it was. It used to hang for ever, calling into
// the dead connection from a static destructor. Another server on the same display number by
// the time the program looks (the next one started anywhere takes the lowest free number, as a
// test beside this one may) is not the lost one: it used to be taken for xkill's doing.
TEST_F(WindowTest, ALostDisplayEndsTheRunWithCode3AndOneLine) {
  const struct {
    int signal;
    bool replaced;  // another server on the number before the program meets the loss
  } cases[] = {{SIGKILL, false}, {SIGTERM, false}, {SIGKILL, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.replaced ? ", replaced" : ""));
    XServer server;
    const std::string display = server.DisplayName();
    ASSERT_FALSE(display.empty());
    setenv("DISPLAY", display.c_str(), 1);
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal,
                    DemoOptions(display));
    const bool shown = !StartDemo(session).empty();
    if (c.replaced) session.Signal(SIGSTOP);
    server.Stop(c.signal);
    std::unique_ptr<XServer> replacement;
    if (c.replaced) {
      replacement = std::make_unique<XServer>("1280x1024x24", std::vector<std::string>{display});
      session.Signal(SIGCONT);
      EXPECT_EQ(replacement->DisplayName(), display);
    }
    ASSERT_TRUE(shown);
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "Se ha perdido la ventana: el servidor X de la pantalla " + display +
                              " se ha cerrado o ha dejado de responder. Para ejecutar sin "
                              "ventana, use PC_VIDEO=headless.\n");
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  }
}

// The window destroyed by another program (xdotool's windowclose, an XDestroyWindow of its
// own), wherever the run is: at the prompt, in the demo, and in the report the window keeps
// when there is no terminal. The run ends as when the display is lost, in one line of its own,
// not Xlib's report of the refused request.
TEST_F(WindowTest, AWindowDestroyedByAnotherProgramEndsTheRunWithCode3AndOneLine) {
  const std::string expected =
      "Se ha perdido la ventana: ya no existe en el servidor X de la "
      "pantalla " +
      TestDisplay() +
      " (la ha cerrado otro programa). Para ejecutar sin ventana, use "
      "PC_VIDEO=headless.\n";
  for (const char* where : {"prompt", "demo", "report"}) {
    const bool report = std::string(where) == "report";
    Session session(POLIVISTA_PATH, {"icosfera.asc"},
                    report ? Session::Input::Pipe : Session::Input::Terminal, DemoOptions());
    std::string window;
    if (std::string(where) == "prompt") {
      ASSERT_TRUE(session.WaitForRawMode()) << where;
      window = FindWindow();
    } else if (!report) {
      window = StartDemo(session);
    } else {
      session.CloseInput();
      window = FindWindow();
      Press(window, "space");
      WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
      Press(window, "Escape");
      const std::vector<ShownCharacter> rate = {{0, 0, U'V'}, {10, 0, U'a'}, {19, 0, U':'}};
      WaitForShot(window, [&rate](const Shot& s) { return ShowsCharacters(s, rate); });
    }
    ASSERT_FALSE(window.empty()) << where;
    XDoTool("windowclose " + window);
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut) << where;
    EXPECT_EQ(result.exitCode, 3) << where;
    EXPECT_EQ(result.err, expected) << where;
    if (!report) {
      EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore())) << where;
    }
  }
}

// Another program's XKillClient (what xkill does) closes the window's connection while the
// server goes on: the run ends as when the window is destroyed, not as if the server had gone.
TEST_F(WindowTest, AWindowKilledByAnotherProgramEndsTheRunWithCode3AndOneLine) {
  for (const char* where : {"prompt", "demo"}) {
    SCOPED_TRACE(where);
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, DemoOptions());
    std::string window;
    if (std::string(where) == "prompt") {
      ASSERT_TRUE(session.WaitForRawMode());
      window = FindWindow();
    } else {
      window = StartDemo(session);
    }
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(TestDisplay().c_str());
    ASSERT_NE(display, nullptr);
    XKillClient(display, std::stoul(window));
    XCloseDisplay(display);
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err,
              "Se ha perdido la ventana: ya no existe en el servidor X de la pantalla " +
                  TestDisplay() +
                  " (la ha cerrado otro programa). Para ejecutar sin ventana, use "
                  "PC_VIDEO=headless.\n");
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  }
}

// The same in the report the window keeps when there is no terminal: the run, ended by Esc,
// ends with code 3 instead, as the report could not be shown to its end.
TEST_F(WindowTest, ADisplayLostInTheKeptReportEndsTheRunWithCode3AndOneLine) {
  XServer server;
  const std::string display = server.DisplayName();
  ASSERT_FALSE(display.empty());
  setenv("DISPLAY", display.c_str(), 1);
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Pipe, DemoOptions(display));
  session.CloseInput();
  const std::string window = FindWindow();
  Press(window, "space");
  WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
  Press(window, "Escape");
  const std::vector<ShownCharacter> rate = {{0, 0, U'V'}, {10, 0, U'a'}, {19, 0, U':'}};
  const bool kept = ShowsCharacters(
      WaitForShot(window, [&rate](const Shot& s) { return ShowsCharacters(s, rate); }), rate);
  server.Stop(SIGKILL);
  ASSERT_TRUE(kept);
  const RunResult result = session.Finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, "Se ha perdido la ventana: el servidor X de la pantalla " + display +
                            " se ha cerrado o ha dejado de responder. Para ejecutar sin "
                            "ventana, use PC_VIDEO=headless.\n");
}

// Started with no terminal at all (from a file manager, say), the window is the only screen:
// it shows the dialogue before any key, in the font's glyphs, accents included, with the cursor
// below the prompt; a key pressed in it starts the demo, though standard input has ended; and
// after Esc it keeps the report until another key.
TEST_F(WindowTest, WithoutATerminalTheWindowShowsTheDialogueStartsOnItsKeyAndKeepsTheReport) {
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Pipe, DemoOptions());
  session.CloseInput();
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << session.Finish().err;
  // "Demostración de las rutinas básicas de 3D." and "Número de vértices: 162".
  const std::vector<ShownCharacter> dialogue = {{0, 1, U'D'},   {10, 1, U'ó'}, {29, 1, U'á'},
                                                {41, 1, U'.'},  {1, 15, U'ú'}, {11, 15, U'é'},
                                                {20, 15, U'1'}, {22, 15, U'2'}};
  const Shot text = WaitForShot(window, [&dialogue](const Shot& s) {
    return ShowsCharacters(s, dialogue) && ShowsCursorAt(s, 0, 19);
  });
  EXPECT_TRUE(ShowsCharacters(text, dialogue));
  EXPECT_TRUE(ShowsCursorAt(text, 0, 19)) << "no cursor below the prompt";
  EXPECT_EQ(text.width, 960);
  EXPECT_EQ(text.height, 720);

  Press(window, "space");
  const Shot demo = WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
  ASSERT_TRUE(OnlyColours(demo, Black, Red)) << "the key in the window did not start the demo";

  Press(window, "Escape");
  // "Velocidad alcanzada: "
  const std::vector<ShownCharacter> report = {{0, 0, U'V'}, {10, 0, U'a'}, {19, 0, U':'}};
  const Shot kept =
      WaitForShot(window, [&report](const Shot& s) { return ShowsCharacters(s, report); });
  EXPECT_TRUE(ShowsCharacters(kept, report));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(session.Running()) << "the window did not wait for a key";
  Press(window, "x");
  const RunResult result = session.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::smatch rate;
  EXPECT_TRUE(std::regex_search(result.out, rate, FrameRateLine)) << result.out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);  // a pipe is never cleared
}

// An Esc held down past the keyboard's repeat delay ends the demo once: its repeats do not close
// the report the window keeps when there is no terminal, which waits for a key pressed afresh.
TEST_F(WindowTest, AnEscHeldDownLeavesTheKeptReportForAFreshKey) {
  XServer server("1280x1024x24", {"r", "-ardelay", "100", "-arinterval", "20"});
  const std::string display = server.DisplayName();
  ASSERT_FALSE(display.empty());
  setenv("DISPLAY", display.c_str(), 1);
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Pipe, DemoOptions(display));
  session.CloseInput();
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << session.Finish().err;
  Press(window, "space");
  WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
  XDoTool("windowfocus --sync " + window + " keydown Escape");
  const std::vector<ShownCharacter> report = {{0, 0, U'V'}, {10, 0, U'a'}, {19, 0, U':'}};
  const Shot kept =
      WaitForShot(window, [&report](const Shot& s) { return ShowsCharacters(s, report); });
  std::this_thread::sleep_for(500ms);  // some twenty repeats after the report is kept
  XDoTool("keyup Escape");
  EXPECT_TRUE(ShowsCharacters(kept, report));
  EXPECT_TRUE(session.Running()) << "the held Esc's repeats closed the report";
  Press(window, "x");
  const RunResult result = session.Finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

// Started with standard streams closed (as `>&-` leaves them), the program finds them open on
// /dev/null, so the display's connection never takes their numbers: the run goes as usual and
// ends with its usual code. The connection used to take descriptor 1 and hang in the report's
// write, or descriptor 0 and be read as keys until xcb aborted. Without standard output no
// terminal has the report, so the window keeps it until a key.
TEST_F(WindowTest, WithStandardStreamsClosedTheRunGoesAsUsual) {
  const struct {
    const char* closing;
    bool reportKept;
  } cases[] = {{"0<&-", false}, {"1>&-", true}, {"2>&-", false}, {"0<&- 1>&- 2>&-", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing);
    RunOptions options = DemoOptions();
    options.timeoutMs = 30000;
    options.hostTool = true;
    Session session(
        "/bin/sh",
        ShellCommand(std::string("exec \"$@\" ") + c.closing, POLIVISTA_PATH, {"icosfera.asc"}),
        Session::Input::Terminal, options);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << session.Finish().err;
    Press(window, "space");
    const Shot demo = WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
    EXPECT_TRUE(OnlyColours(demo, Black, Red)) << "the key in the window did not start the demo";
    Press(window, "Escape");
    if (c.reportKept) {
      const std::vector<ShownCharacter> report = {{0, 0, U'V'}, {10, 0, U'a'}, {19, 0, U':'}};
      const Shot kept =
          WaitForShot(window, [&report](const Shot& s) { return ShowsCharacters(s, report); });
      EXPECT_TRUE(ShowsCharacters(kept, report));
      Press(window, "x");
    }
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  }
}

// Under a limit on the memory it may map the window draws without OpenGL, whose context Mesa
// could not make there (it faulted inside, or printed its failures); where even that does not
// fit, one line of ours says so. Nothing of the libraries' own text reaches the terminal.
TEST_F(WindowTest, UnderAMemoryLimitTheWindowRunsOrSaysItDoesNotFit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any of these limits";
#endif
  if (ProgramCommand(POLIVISTA_PATH, {}).size() > 1) GTEST_SKIP() << "the emulator needs more";
  const auto limited = [](int megabytes) {
    RunOptions options = DemoOptions();
    options.hostTool = true;
    return std::make_unique<Session>(
        "/bin/sh",
        ShellCommand("ulimit -v " + std::to_string(megabytes * 1024) + " && exec \"$@\"",
                     POLIVISTA_PATH, {"icosfera.asc"}),
        Session::Input::Terminal, options);
  };
  for (const int megabytes : {100, 200, 300, 600, 2400}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    const std::unique_ptr<Session> session = limited(megabytes);
    const std::string window = StartDemo(*session);
    ASSERT_FALSE(window.empty()) << session->Finish().err;
    Press(window, "Escape");
    const RunResult result = session->Finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(SameTerminalSettings(session->TerminalNow(), session->TerminalBefore()));
  }
  const std::unique_ptr<Session> session = limited(16);
  const RunResult result = session->Finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_TRUE(result.err.starts_with("No se puede abrir la ventana: ")) << result.err;
  EXPECT_NE(result.err.find(" (l\u00edmite de 16 MB, ulimit -v o -d). Para ejecutar sin ventana"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_TRUE(result.out.ends_with("Presiona una tecla para empezar...\r\n")) << result.out;
  EXPECT_TRUE(SameTerminalSettings(session->TerminalNow(), session->TerminalBefore()));
}

// Started with no terminal, a program that ends before it needs the window still shows what it
// wrote there, in the font's glyphs, until a key; the exit code is the program's own.
TEST_F(WindowTest, WithoutATerminalTheLastWordsAreShownUntilAKey) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<ShownCharacter> shown;
  } cases[] = {
      // "Visualizador ...", "Admite un número ...", "Uso:   polivista <objeto.asc>".
      {"the usage text",
       {},
       0,
       {{0, 1, U'V'},
        {11, 2, U'ú'},
        {18, 2, U'á'},
        {0, 4, U'U'},
        {3, 4, U':'},
        {7, 4, U'p'},
        {17, 4, U'<'},
        {28, 4, U'>'}}},
      // "No existe el archivo falta.asc".
      {"a missing file",
       {"falta.asc"},
       1,
       {{0, 1, U'N'}, {3, 1, U'e'}, {21, 1, U'f'}, {26, 1, U'.'}, {29, 1, U'c'}}},
  };
  for (const auto& c : cases) {
    Session session(POLIVISTA_PATH, c.args, Session::Input::Pipe, DemoOptions());
    session.CloseInput();
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << c.name << session.Finish().err;
    const Shot shot =
        WaitForShot(window, [&c](const Shot& s) { return ShowsCharacters(s, c.shown); });
    EXPECT_TRUE(ShowsCharacters(shot, c.shown)) << c.name;
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(session.Running()) << c.name << ": the window did not wait for a key";
    Press(window, "x");
    const RunResult result = session.Finish();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << result.err;
    EXPECT_FALSE(result.timedOut) << c.name;
  }
}

// Waits for the window's title to be `wanted`, for at most PictureTimeout; returns the last one.
std::string WaitForTitle(const std::string& window, const std::string& wanted) {
  const auto deadline = Clock::now() + PictureTimeout;
  std::string title;
  do {
    title = NetWmName(window);
    if (title == wanted) break;
    std::this_thread::sleep_for(50ms);
  } while (Clock::now() < deadline);
  return title;
}

// A kept last screen says in the window's title what became of the program and how to close it:
// after the usage text and after the demo, that it has ended; after a file that is not there to
// open (missing, or a folder), the DOS error and what it means; after a run-time error, its code
// and what it means. The text screen is the program's own, as without a window.
TEST_F(WindowTest, AKeptScreensTitleSaysHowTheProgramEnded) {
  const ScratchDirectory scratch("titles");
  // A square whose normals overflow a double: run-time error 205.
  const std::string overflowing = scratch.Path() + "/desborda.asc";
  std::ofstream(overflowing)
      << "Tri-mesh, Vertices: 4     Faces: 2\r\nVertex list:\r\n"
         "Vertex 0:  X:0  Y:0  Z:0\r\nVertex 1:  X:1e300  Y:0  Z:0\r\n"
         "Vertex 2:  X:1e300  Y:1e300  Z:0\r\nVertex 3:  X:0  Y:1e300  Z:0\r\n"
         "Face list:\r\nFace 0:    A:0 B:1 C:2\r\nFace 1:    A:0 B:2 C:3\r\n";
  const std::string closing = ", pulsa una tecla para cerrar";
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool demo;  // the start key and Esc first
    int exitCode;
    std::string title;
  } cases[] = {
      {"the usage text", {}, false, 0, "polivista \u2014 terminado" + closing},
      {"the demo's end",
       {"icosfera.asc"},
       true,
       0,
       "polivista \u2014 icosfera.asc \u2014 terminado" + closing},
      {"a missing file",
       {"falta.asc"},
       false,
       1,
       "polivista \u2014 falta.asc \u2014 error 2 (archivo no encontrado)" + closing},
      {"a folder",
       {scratch.Path()},
       false,
       1,
       "polivista \u2014 " + scratch.Path() + " \u2014 error 5 (acceso denegado)" + closing},
      {"a run-time error",
       {overflowing},
       false,
       205,
       "polivista \u2014 " + overflowing +
           " \u2014 error de ejecuci\u00f3n 205 (desbordamiento de coma flotante)" + closing},
  };
  for (const auto& c : cases) {
    Session session(POLIVISTA_PATH, c.args, Session::Input::Pipe, DemoOptions());
    session.CloseInput();
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << c.name << session.Finish().err;
    if (c.demo) {
      // The dialogue drawn first, so that the window takes the key.
      const std::vector<ShownCharacter> dialogue = {{0, 1, U'D'}};
      WaitForShot(window, [&dialogue](const Shot& s) { return ShowsCharacters(s, dialogue); });
      Press(window, "space");
      WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
      Press(window, "Escape");
    }
    EXPECT_EQ(WaitForTitle(window, "UTF8_STRING: " + c.title), "UTF8_STRING: " + c.title) << c.name;
    Press(window, "x");
    const RunResult result = session.Finish();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << result.err;
    EXPECT_FALSE(result.timedOut) << c.name;
  }
}

// A mesh dropped on the window, as a file manager drops it, at the first prompt or on a kept last
// screen, starts the program again on it, as if started with it: a window titled with its name,
// the dialogue with its counts (the cube's 8 vertices and 12 faces). Its name holds a blank and a
// letter beyond ASCII, which the URI escapes.
TEST_F(WindowTest, AMeshDroppedOnTheWindowIsShownInItsPlace) {
  const ScratchDirectory scratch("dropped");
  const std::string mesh = scratch.Path() + "/mi cubo \u00f1.asc";
  fs::copy_file(MODELS_DIR "/cubo.asc", mesh);
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<ShownCharacter> shown;  // before the drop
  } cases[] = {
      // "Demostración de las rutinas básicas de 3D."
      {"at the first prompt", {"icosfera.asc"}, {{0, 1, U'D'}, {10, 1, U'ó'}}},
      // "No existe el archivo falta.asc".
      {"on a kept screen", {"falta.asc"}, {{0, 1, U'N'}, {21, 1, U'f'}}},
  };
  // "Número de vértices: 8", "Número de caras:    12", below the name, which may take two lines.
  const int row = 14 + (22 + static_cast<int>(mesh.size()) + 79) / 80;
  const std::vector<ShownCharacter> counts = {
      {1, row, U'ú'}, {20, row, U'8'}, {20, row + 1, U'1'}, {21, row + 1, U'2'}};
  for (const auto& c : cases) {
    Session session(POLIVISTA_PATH, c.args, Session::Input::Pipe, DemoOptions());
    session.CloseInput();
    const std::string first = FindWindow();
    ASSERT_FALSE(first.empty()) << c.name << session.Finish().err;
    WaitForShot(first, [&c](const Shot& s) { return ShowsCharacters(s, c.shown); });
    EXPECT_EQ(DropUriList(TestDisplay(), first, FileUri(mesh) + "\r\n"), "") << c.name;
    // The new run's window (which may get the X id the first one had) once it is titled.
    const std::string title = "UTF8_STRING: polivista \u2014 " + mesh;
    std::string window;
    const auto deadline = Clock::now() + PictureTimeout;
    do {
      window = FindWindow();
      if (NetWmName(window) == title) break;
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    EXPECT_EQ(NetWmName(window), title) << c.name;
    const Shot shot =
        WaitForShot(window, [&counts](const Shot& s) { return ShowsCharacters(s, counts); });
    EXPECT_TRUE(ShowsCharacters(shot, counts)) << c.name;
    RequestClose(window);
    const RunResult result = session.Finish();
    EXPECT_EQ(result.exitCode, 255) << c.name << result.err;
    EXPECT_FALSE(result.timedOut) << c.name;
  }
}

// A PNG as a shot, read through ImageMagick; an empty shot when there is none.
Shot ReadShot(const std::string& png) {
  return ShotFromPpm(Output("convert '" + png + "' -depth 8 ppm:- 2>/dev/null"));
}

// The metainfo's screenshots, which software centres show, are the window's own: the first text
// screen of either program as the window first opens on a laptop's 1366x768 screen, the cursor
// in its off phase. UPDATE_EXPECTED=1 takes them anew into docs/img.
TEST_F(WindowTest, TheMetainfosScreenshotsAreTheWindowsOwn) {
  XServer server("1366x768x24");
  const std::string display = server.DisplayName();
  ASSERT_FALSE(display.empty());
  setenv("DISPLAY", display.c_str(), 1);
  const struct {
    const char* program;
    const char* path;
    const char* model;
  } cases[] = {{"polivista", POLIVISTA_PATH, "toro.asc"}, {"dudidaz", DUDIDAZ_PATH, "nudo.asc"}};
  for (const auto& c : cases) {
    Session session(c.path, {c.model}, Session::Input::Pipe, DemoOptions(display));
    session.CloseInput();
    const std::string window = FindWindow(c.program);
    ASSERT_FALSE(window.empty()) << c.program << session.Finish().err;
    const std::vector<ShownCharacter> dialogue = {{0, 1, U'D'}, {10, 1, U'ó'}};
    const Shot shot = WaitForShot(window, [&dialogue](const Shot& s) {
      return ShowsCharacters(s, dialogue) && !ShowsCursorAt(s, 0, 19);
    });
    RequestClose(window, display);
    EXPECT_EQ(session.Finish().exitCode, 255) << c.program;
    ASSERT_EQ(shot.width, 720) << c.program;
    const std::string file = std::string(SCREENSHOTS_DIR "/ventana-") + c.program + ".png";
    if (UpdatingExpectedFiles()) WriteShot(shot, file);
    const Shot expected = ReadShot(file);
    EXPECT_EQ(expected.width, shot.width) << file;
    EXPECT_EQ(expected.height, shot.height) << file;
    EXPECT_TRUE(expected.rgb == shot.rgb) << file << " is not the window's picture";
  }
  setenv("DISPLAY", TestDisplay().c_str(), 1);
}

// The close button ends the program in one click: at the start key as Ctrl-Break, with or
// without a terminal, and the window does not stay for a key.
TEST_F(WindowTest, CloseButtonAtTheStartKeyIsCtrlBreak) {
  for (const auto input : {Session::Input::Terminal, Session::Input::Pipe}) {
    const bool terminal = input == Session::Input::Terminal;
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, input, DemoOptions());
    if (!terminal) session.CloseInput();
    ASSERT_TRUE(session.WaitForOutput("Presiona una tecla para empezar...")) << terminal;
    if (terminal) {
      ASSERT_TRUE(session.WaitForRawMode());
    }
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << terminal;
    RequestClose(window);
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut) << terminal;
    EXPECT_EQ(result.exitCode, 255) << terminal << result.err;
    EXPECT_TRUE(result.out.ends_with("empezar...\r\n^C\r\n")) << terminal << result.out;
    if (terminal) {
      EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
    }
  }
}

// Without a terminal: the close button during the demo ends it as Esc, report written, and the
// window goes at once; and dudidaz, whose Esc leaves a blank screen, closes at once too.
TEST_F(WindowTest, WithoutATerminalTheDemoEndsAtOnceByItsCloseButtonOrABlankEnd) {
  const struct {
    const char* program;
    const char* path;
    bool closeButton;  // otherwise Esc
  } cases[] = {{"polivista", POLIVISTA_PATH, true}, {"dudidaz", DUDIDAZ_PATH, false}};
  for (const auto& c : cases) {
    Session session(c.path, {"icosfera.asc"}, Session::Input::Pipe, DemoOptions());
    session.CloseInput();
    const std::string window = FindWindow(c.program);
    ASSERT_FALSE(window.empty()) << c.program << session.Finish().err;
    ASSERT_TRUE(session.WaitForOutput("Presiona una tecla para empezar...")) << c.program;
    Press(window, "space");
    const Shot demo = WaitForShot(window, [](const Shot& s) { return OnlyColours(s, Black, Red); });
    ASSERT_TRUE(OnlyColours(demo, Black, Red)) << c.program;
    std::this_thread::sleep_for(200ms);  // a few BIOS ticks, so that the report has a rate
    if (c.closeButton) {
      RequestClose(window);
    } else {
      Press(window, "Escape");
    }
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut) << c.program << ": the window waited for a key";
    EXPECT_EQ(result.exitCode, 0) << c.program << result.err;
    EXPECT_EQ(std::regex_search(result.out, FrameRateLine), c.closeButton) << result.out;
  }
}

// The window carries the program's icon in several sizes, for the window manager, the task bar
// and the window switcher, each taking the one it shows.
TEST_F(WindowTest, TheWindowHasItsIcon) {
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Pipe, DemoOptions());
  session.CloseInput();
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << session.Finish().err;
  const std::string icon = Output("timeout 20 xprop -id " + window + " _NET_WM_ICON 2>&1");
  for (const char* size : {"16 x 16", "32 x 32", "48 x 48", "64 x 64", "128 x 128"}) {
    EXPECT_NE(icon.find("Icon (" + std::string(size) + "):"), std::string::npos)
        << size << ": " << icon.substr(0, 200);
  }
  RequestClose(window);
  EXPECT_EQ(session.Finish().exitCode, 255);
}

// The menu's entry of an installed tree, as a desktop launches it (no terminal): the installed
// polivista on the installed torus, in a window with the icon and the class the entry names;
// its close button at the start key ends it with 255 in one click.
TEST_F(WindowTest, TheMenuEntryOfAnInstalledTreeStartsItsPolivistaOnTheTorus) {
  const ScratchDirectory scratch("installed");
  const std::string root = scratch.Path() + "/root";
  ASSERT_EQ(InstallBuildInto(root), "");
  const std::string exec =
      DesktopFileValue(root + "/usr/share/applications/polivista.desktop", "Desktop Entry", "Exec");
  const size_t blank = exec.find(' ');
  ASSERT_NE(blank, std::string::npos) << exec;
  const std::string model = root + exec.substr(blank + 1);
  Session session(root + exec.substr(0, blank), {model}, Session::Input::Pipe, DemoOptions());
  session.CloseInput();
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << session.Finish().err;
  // "Número de vértices: 435", "Número de caras:    870", below "El objeto cargado es: " and
  // the model's path, which may take more than one line.
  const int row = 14 + (22 + static_cast<int>(model.size()) + 79) / 80;
  const std::vector<ShownCharacter> counts = {{1, row, U'ú'},      {20, row, U'4'},
                                              {21, row, U'3'},     {22, row, U'5'},
                                              {20, row + 1, U'8'}, {22, row + 1, U'0'}};
  const Shot text =
      WaitForShot(window, [&counts](const Shot& s) { return ShowsCharacters(s, counts); });
  EXPECT_TRUE(ShowsCharacters(text, counts));
  const std::string icon = Output("timeout 20 xprop -id " + window + " _NET_WM_ICON 2>&1");
  EXPECT_NE(icon.find("Icon (64 x 64):"), std::string::npos) << icon.substr(0, 200);
  // The task bar puts the window with its entry by the window's class.
  const std::string entryClass = DesktopFileValue(
      root + "/usr/share/applications/polivista.desktop", "Desktop Entry", "StartupWMClass");
  const std::string windowClass = Output("timeout 20 xprop -id " + window + " WM_CLASS 2>&1");
  EXPECT_NE(windowClass.find(", \"" + entryClass + "\"\n"), std::string::npos) << windowClass;
  RequestClose(window);
  const RunResult result = session.Finish();
  EXPECT_EQ(result.exitCode, 255) << result.err;
  EXPECT_NE(result.out.find("toro.asc"), std::string::npos) << result.out;
}

// With no window manager to grant full screen, Alt+Enter leaves the window as it was, and the
// picture stays laid out for it: centred, whole, after the first Alt+Enter and the second.
TEST_F(WindowTest, AltEnterWithoutAWindowManagerLeavesThePictureCentred) {
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, DemoOptions());
  const std::string window = StartDemo(session);
  ASSERT_FALSE(window.empty());
  Press(window, "s");
  const auto shaded = [](const Shot& s) {
    return s.width == 960 && s.height == 720 && Colours(s).size() >= 6;
  };
  const Box before = Drawn(WaitForShot(window, shaded));
  for (int toggle = 1; toggle <= 2; ++toggle) {
    Press(window, "alt+Return");
    std::this_thread::sleep_for(500ms);
    const Shot shot = WaitForShot(window, shaded);
    ASSERT_EQ(shot.width, 960) << toggle;
    ASSERT_EQ(shot.height, 720) << toggle;
    // The sphere turns between the shots, so its outline moves by a pixel or two of the
    // screen (3.6 of the window's); a picture laid out for another size is off by hundreds.
    const double turning = 12;
    const Box disc = Drawn(shot);
    EXPECT_NEAR(disc.CentreX(), 480, turning) << toggle;
    EXPECT_NEAR(disc.CentreY(), 360, turning) << toggle;
    EXPECT_NEAR(disc.Width(), before.Width(), turning) << toggle;
    EXPECT_NEAR(disc.Height(), before.Height(), turning) << toggle;
  }
  Press(window, "Escape");
  EXPECT_EQ(session.Finish().exitCode, 0);
}

// A burst of Alt+Enter with no window manager, each press a change of full screen that SDL waits
// for in vain: Esc, pressed after them, is still answered at once, as the changes are made at
// most once a picture. (One change a press kept the program deaf for a tenth of a second each.)
// POLIVISTA_STORM_PRESSES sets the number of presses.
TEST_F(WindowTest, AltEnterStormLeavesEscAnswered) {
  const char* wanted = std::getenv("POLIVISTA_STORM_PRESSES");
  const int presses = wanted != nullptr ? std::atoi(wanted) : 100;
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, DemoOptions());
  const std::string window = StartDemo(session);
  ASSERT_FALSE(window.empty());
  std::string keys;
  for (int i = 0; i < presses; ++i) keys += " alt+Return";
  XDoTool("windowfocus --sync " + window + " key --delay 5" + keys + " Escape");
  const auto sent = Clock::now();
  const RunResult result = session.Finish();
  const auto answered = Clock::now() - sent;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_LT(answered, 3s);
  std::printf("Esc answered %.2f s after %d presses\n",
              std::chrono::duration<double>(answered).count(), presses);
}

// The window's place and size on the X server, and whether its WM_NORMAL_HINTS pin its position
// as the user's own (which keeps a window manager from placing it).
struct WindowPlace {
  int x = -1;
  int y = -1;
  int width = 0;
  int height = 0;
  bool userPosition = false;
};

WindowPlace PlaceOf(const std::string& display, const std::string& window) {
  WindowPlace place;
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return place;
  XWindowAttributes attributes{};
  Window child = 0;
  XGetWindowAttributes(connection, std::stoul(window), &attributes);
  XTranslateCoordinates(connection, std::stoul(window), DefaultRootWindow(connection), 0, 0,
                        &place.x, &place.y, &child);
  place.width = attributes.width;
  place.height = attributes.height;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(connection, std::stoul(window), &hints, &supplied) != 0) {
    place.userPosition = (hints.flags & USPosition) != 0;
  }
  XCloseDisplay(connection);
  return place;
}

// Whether the cell at `column`, `row` keeps every dot of `glyph` in a shot smaller than the
// text screen: ink (not black) in the pixel under each dot that is on, black in each pixel whose
// area holds none of the dots that are on.
bool CellKeepsEveryDot(const Shot& shot, int column, int row, const std::vector<uint8_t>& glyph) {
  if (shot.rgb.empty() || glyph.size() != 16) return false;
  const auto on = [&glyph](int dot, int line) {
    return dot < 8 && (glyph[line] & (0x80 >> dot)) != 0;
  };
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      const int x = static_cast<int>((column * 9 + dot + 0.5) * shot.width / 720);
      const int y = static_cast<int>((row * 16 + line + 0.5) * shot.height / 400);
      if (on(dot, line) && shot.At(x, y) == Black) return false;
    }
  }
  const int left = column * 9 * shot.width / 720 + 1;
  const int right = (column + 1) * 9 * shot.width / 720 - 1;
  const int top = row * 16 * shot.height / 400 + 1;
  const int bottom = (row + 1) * 16 * shot.height / 400 - 1;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      bool ink = false;
      for (int line = y * 400 / shot.height; line * shot.height < (y + 1) * 400; ++line) {
        for (int dot = x * 720 / shot.width; dot * shot.width < (x + 1) * 720; ++dot) {
          ink = ink || on(dot - column * 9, line - row * 16);
        }
      }
      if (!ink && shot.At(x, y) != Black) return false;
    }
  }
  return true;
}

// The first window is sized for its screen so that the text screen is not shrunk: 720x540 on
// the screens of today's laptops, where a multiple of 320x240 within 80 % of the screen would
// be 640x480; the largest that fits on a screen too small for that. It is made centred (there is
// no window manager here) but its position is not pinned as the user's, so that a window manager
// places it. Made smaller than the text screen, the window still shows every dot of the text.
TEST_F(WindowTest, TheFirstWindowShrinksNeitherScreenAndASmallerOneKeepsEveryDot) {
  static const auto glyphs = FontGlyphs();
  // "Demostración de las rutinas básicas de 3D.": its "D", "m", "ó", "á".
  const std::vector<ShownCharacter> dialogue = {
      {0, 1, U'D'}, {2, 1, U'm'}, {10, 1, U'ó'}, {29, 1, U'á'}};
  const struct {
    const char* screen;
    WindowPlace place;
  } cases[] = {
      {"1366x768x24", {323, 114, 720, 540, false}},
      {"1280x800x24", {280, 130, 720, 540, false}},
      {"1024x600x24", {152, 30, 720, 540, false}},
      {"640x480x24", {0, 0, 640, 480, false}},
  };
  for (const auto& c : cases) {
    XServer server(c.screen);
    const std::string display = server.DisplayName();
    ASSERT_FALSE(display.empty()) << c.screen;
    setenv("DISPLAY", display.c_str(), 1);
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Pipe, DemoOptions(display));
    session.CloseInput();
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << c.screen << session.Finish().err;
    const WindowPlace place = PlaceOf(display, window);
    EXPECT_EQ(place.x, c.place.x) << c.screen;
    EXPECT_EQ(place.y, c.place.y) << c.screen;
    EXPECT_EQ(place.width, c.place.width) << c.screen;
    EXPECT_EQ(place.height, c.place.height) << c.screen;
    EXPECT_FALSE(place.userPosition) << c.screen;
    const auto keepsDialogue = [&dialogue](const Shot& s) {
      return std::all_of(dialogue.begin(), dialogue.end(), [&s](const ShownCharacter& d) {
        return CellKeepsEveryDot(s, d.column, d.row, glyphs.at(d.character));
      });
    };
    if (place.width >= 720) {
      const Shot text =
          WaitForShot(window, [&dialogue](const Shot& s) { return ShowsCharacters(s, dialogue); });
      EXPECT_TRUE(ShowsCharacters(text, dialogue)) << c.screen;
      for (const auto& size : {std::pair{640, 480}, std::pair{480, 360}, std::pair{700, 525}}) {
        XDoTool("windowsize --sync " + window + " " + std::to_string(size.first) + " " +
                std::to_string(size.second));
        const Shot smaller = WaitForShot(window, [&size, &keepsDialogue](const Shot& s) {
          return s.width == size.first && s.height == size.second && keepsDialogue(s);
        });
        EXPECT_EQ(smaller.width, size.first) << c.screen;
        EXPECT_TRUE(keepsDialogue(smaller)) << c.screen << " at " << size.first;
      }
    } else {
      EXPECT_TRUE(keepsDialogue(WaitForShot(window, keepsDialogue))) << c.screen;
    }
    RequestClose(window, display);
    EXPECT_EQ(session.Finish().exitCode, 255) << c.screen;
  }
  setenv("DISPLAY", TestDisplay().c_str(), 1);
}

// SIGFPE sent by another program, at a random moment of the start (from its first words on:
// while the mesh loads, while the window is made, at the prompt) or of the demo in the window, is
// no fault of the program's arithmetic: the run ends by that signal, the terminal as it was, with
// no report. It used to be taken for one, and the report and the window's close ran inside the
// signal handler, where the close could wait for ever on the reply an interrupted XSync owned.
// POLIVISTA_FPE_RUNS sets the number of runs (`make test-window-long` runs many).
TEST_F(WindowTest, ASigfpeStormFromAnotherProgramEndsEachRunByThatSignal) {
  const char* wanted = std::getenv("POLIVISTA_FPE_RUNS");
  const int runs = wanted != nullptr ? std::atoi(wanted) : 6;
  std::mt19937 random(std::random_device{}());
  std::map<std::string, int> seen;
  for (int run = 0; run < runs; ++run) {
    RunOptions options = DemoOptions();
    options.timeoutMs = 20000;
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
    const bool inTheDemo = run % 2 == 1;
    if (inTheDemo && StartDemo(session).empty()) break;
    if (!inTheDemo && !session.WaitForOutput("Demostraci")) break;
    const int delayMs = std::uniform_int_distribution<int>(0, inTheDemo ? 300 : 600)(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    session.Signal(SIGFPE);
    const RunResult result = session.Finish();
    const std::string code = result.signal != 0 ? "signal " + std::to_string(result.signal)
                             : result.timedOut  ? "time limit"
                                                : "exit " + std::to_string(result.exitCode);
    ++seen[code];
    const std::string at = std::string(inTheDemo ? "in the demo, " : "from the start, ") +
                           std::to_string(delayMs) + " ms";
    EXPECT_EQ(result.signal, SIGFPE) << at << ": " << code << "\n" << result.err;
    EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << at;
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore())) << at;
  }
  std::string figures;
  for (const auto& [code, count] : seen) figures += " " + code + ": " + std::to_string(count);
  std::printf("%d runs,%s\n", runs, figures.c_str());
}

// The X server killed at a moment from 0 to 200 ms after the program's start, as a display
// server that stops or crashes while a program starts: before the connection, during SDL's
// start, while the window and its renderer are made, at the prompt. Every run ends with exit
// code 3 and one line of ours, the terminal as it was: never a crash, never Xlib's own words.
// POLIVISTA_LOSS_RUNS sets the number of runs (`make test-lost-display` runs many); the codes
// seen are printed.
TEST(WindowServerKilled, AtAnyMomentOfTheStartTheRunEndsWithCode3AndOneLine) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
  const char* wanted = std::getenv("POLIVISTA_LOSS_RUNS");
  const int runs = wanted != nullptr ? std::atoi(wanted) : 10;
  std::mt19937 random(std::random_device{}());
  std::map<std::string, int> seen;
  for (int run = 0; run < runs; ++run) {
    XServer server;
    const std::string display = server.DisplayName();
    ASSERT_FALSE(display.empty());
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display};
    options.directory = MODELS_DIR;
    const int delayMs = std::uniform_int_distribution<int>(0, 200)(random);
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    server.Stop(SIGKILL);
    const RunResult result = session.Finish();
    const std::string code = result.signal != 0 ? "signal " + std::to_string(result.signal)
                             : result.timedOut  ? "time limit"
                                                : "exit " + std::to_string(result.exitCode);
    ++seen[code];
    const std::string at = "killed " + std::to_string(delayMs) + " ms after the start";
    EXPECT_EQ(result.exitCode, 3) << at << ": " << result.err;
    EXPECT_TRUE(result.err.starts_with("Se ha perdido la ventana: ") ||
                result.err.starts_with("No se puede abrir la ventana: "))
        << at << ": " << result.err;
    EXPECT_TRUE(result.err.ends_with(". Para ejecutar sin ventana, use PC_VIDEO=headless.\n"))
        << at << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << at;
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore())) << at;
  }
  std::string figures;
  for (const auto& [code, count] : seen) figures += " " + code + ": " + std::to_string(count);
  std::printf("%d runs,%s\n", runs, figures.c_str());
}

// A display that takes the connection and never answers: a TCP port of the X protocol's range
// (6000 + the display's number) that listens and accepts nothing, so that a connection is made
// and its first read waits for ever. Empty when no port of the range is free.
class SilentDisplay {
 public:
  SilentDisplay() {
    for (int number = 60; number < 100 && name_.empty(); ++number) {
      socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          listen(socket_, 8) == 0) {
        name_ = "127.0.0.1:" + std::to_string(number);
      } else {
        close(socket_);
        socket_ = -1;
      }
    }
  }
  ~SilentDisplay() {
    if (socket_ >= 0) close(socket_);
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  const std::string& Name() const { return name_; }
  int Socket() const { return socket_; }

 private:
  int socket_ = -1;
  std::string name_;
};

// The window's start ends after its time limit, 5 s, on a display that never answers: exit code
// 3 and one line of ours, the terminal as it was. It used to wait for ever, Ctrl+C ignored.
TEST(WindowSilentDisplay, TheStartEndsAfterItsTimeLimitWithCode3AndOneLine) {
  const SilentDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "no free port from 6060 to 6099";
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display.Name()};
  options.directory = MODELS_DIR;
  options.timeoutMs = 20000;
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
  const RunResult result = session.Finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, "No se puede abrir la ventana: la pantalla " + display.Name() +
                            " no responde en 5 s. Para ejecutar sin ventana, use "
                            "PC_VIDEO=headless.\n");
  EXPECT_TRUE(result.out.ends_with("Presiona una tecla para empezar...\r\n")) << result.out;
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
}

// Ctrl+C at any moment of the window's start ends the program at once, as Ctrl-Break at the
// prompt does (^C, exit code 255), well before the time limit.
TEST(WindowSilentDisplay, CtrlCEndsTheStartAtOnce) {
  const SilentDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "no free port from 6060 to 6099";
  for (const int delayMs : {0, 300, 2000}) {
    SCOPED_TRACE(std::to_string(delayMs) + " ms into the start");
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display.Name()};
    options.directory = MODELS_DIR;
    options.timeoutMs = 4500;
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForOutput("Presiona una tecla para empezar...\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    session.Type("\x03");
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 255) << result.err;
    EXPECT_TRUE(result.out.ends_with("^C\r\n")) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  }
}

// A display that takes each connection and closes it at once, on a TCP port of the X
// protocol's range, as SilentDisplay; it stops with the object. Empty when no port is free.
class ClosingDisplay {
 public:
  ClosingDisplay() {
    if (display_.Socket() < 0) return;
    closer_ = std::thread([this] {
      while (!stop_) {
        pollfd ready{display_.Socket(), POLLIN, 0};
        if (poll(&ready, 1, 50) != 1) continue;
        const int connection = accept(display_.Socket(), nullptr, nullptr);
        if (connection >= 0) close(connection);
      }
    });
  }
  ~ClosingDisplay() {
    stop_ = true;
    if (closer_.joinable()) closer_.join();
  }
  ClosingDisplay(const ClosingDisplay&) = delete;
  ClosingDisplay& operator=(const ClosingDisplay&) = delete;

  const std::string& Name() const { return display_.Name(); }

 private:
  SilentDisplay display_;
  std::atomic<bool> stop_ = false;
  std::thread closer_;
};

TEST(WindowClosingDisplay, EndsTheStartAtOnceWithCode3AndOneLineOfOurs) {
  const ClosingDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "no free port from 6060 to 6099";
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display.Name()};
  options.directory = MODELS_DIR;
  options.timeoutMs = 4000;  // less than the start's time limit
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
  const RunResult result = session.Finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, "No se puede abrir la ventana: la pantalla " + display.Name() +
                            " cierra la conexi\u00f3n nada m\u00e1s abrirla. Para ejecutar sin "
                            "ventana, use PC_VIDEO=headless.\n");
  EXPECT_TRUE(result.out.ends_with("Presiona una tecla para empezar...\r\n")) << result.out;
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
}

// An authorization file of one MIT-MAGIC-COOKIE-1 entry for any host and display (the family
// FamilyWild, no number), as Xvfb -auth and Xlib read it.
void WriteAuthorization(const fs::path& file, const std::string& cookie) {
  const auto counted = [](const std::string& bytes) {
    return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size())} +
           bytes;
  };
  std::ofstream(file, std::ios::binary) << "\xff\xff" << counted("") << counted("")
                                        << counted("MIT-MAGIC-COOKIE-1") << counted(cookie);
}

// A server that wants a cookie the program lacks: one line of ours naming where the program's
// authorization comes from, none of Xlib's text. With the cookie, the same server takes it.
TEST(WindowRefusedAuthorization, SaysSoInOneLineOfOurs) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
  const ScratchDirectory scratch("window_authorization");
  const fs::path serverCookie = fs::path(scratch.Path()) / "server";
  const fs::path otherCookie = fs::path(scratch.Path()) / "other";
  WriteAuthorization(serverCookie, "0123456789abcdef");
  WriteAuthorization(otherCookie, "fedcba9876543210");
  XServer server("640x480x24", {"-auth", serverCookie.string()});
  const std::string display = server.DisplayName();
  ASSERT_FALSE(display.empty());
  const auto options = [&display](const std::string& authorization) {
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display};
    if (!authorization.empty()) options.env.push_back("XAUTHORITY=" + authorization);
    options.directory = MODELS_DIR;
    return options;
  };
  const struct {
    const char* name;
    std::string authorization;
    std::string named;
  } cases[] = {
      {"another cookie", otherCookie.string(), "XAUTHORITY=" + otherCookie.string()},
      {"no such file", (fs::path(scratch.Path()) / "missing").string(),
       "XAUTHORITY=" + (fs::path(scratch.Path()) / "missing").string()},
      {"none named", "", "XAUTHORITY sin definir: se usa ~/.Xauthority"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal,
                    options(c.authorization));
    const RunResult result = session.Finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "No se puede abrir la ventana: el servidor X de la pantalla " + display +
                              " rechaza la conexi\u00f3n por falta de autorizaci\u00f3n (" +
                              c.named + "). Para ejecutar sin ventana, use PC_VIDEO=headless.\n");
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  }
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal,
                  options(serverCookie.string()));
  ASSERT_TRUE(session.WaitForOutput("Presiona una tecla para empezar...") &&
              session.WaitForRawMode())
      << session.Finish().err;
  session.Type(" ");
  session.Type("\x1b");
  const RunResult result = session.Finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

// DISPLAY names a display where nothing listens: a TCP port of the X protocol's range bound
// here and never listened on, so that no one else takes it meanwhile.
TEST(WindowWithoutDisplay, ADisplayWithNoServerIsNamed) {
  int bound = -1;
  int number = 60;
  for (; number < 100 && bound < 0; ++number) {
    bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(6000 + number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(bound);
      bound = -1;
    }
  }
  ASSERT_GE(bound, 0) << "no free port from 6060 to 6099";
  const std::string display = "127.0.0.1:" + std::to_string(number - 1);
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display};
  options.directory = MODELS_DIR;
  options.timeoutMs = 10000;
  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
  const RunResult result = session.Finish();
  close(bound);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err,
            "No se puede abrir la ventana: no hay ning\u00fan servidor X en la pantalla " +
                display + ". Para ejecutar sin ventana, use PC_VIDEO=headless.\n");
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
}

// Needs no X server: there is none to be found. The window is needed from the first wait for a
// key on, so the usage text still needs none.
TEST(WindowWithoutDisplay, SaysSoAndEndsWithCode3) {
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin"};  // no DISPLAY, no PC_VIDEO
  options.directory = MODELS_DIR;
  EXPECT_EQ(::Run(POLIVISTA_PATH, {}, "", options).exitCode, 0);

  Session session(POLIVISTA_PATH, {"icosfera.asc"}, Session::Input::Terminal, options);
  const RunResult result = session.Finish();
  EXPECT_EQ(result.exitCode, 3);
  // One line, ours alone: SDL's explanation in the middle names the drivers it tried.
  EXPECT_TRUE(result.err.starts_with("No se puede abrir la ventana: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with(
      " not available (DISPLAY sin definir). Para ejecutar sin ventana, use PC_VIDEO=headless.\n"))
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_TRUE(result.out.ends_with("Presiona una tecla para empezar...\r\n")) << result.out;
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
}

}  // namespace
