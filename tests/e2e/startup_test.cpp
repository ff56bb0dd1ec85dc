// The programs from their start to the start key, in both editions: the usage text, the file
// error, the dialogue and the object report, the start key, Ctrl-Break, failures while loading,
// and the console on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/console_texts.h"
#include "tests/support/iconv_text.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string Usage(const Edition& e) {
  return Lines(
      {"", "Visualizador de objetos en formato ASCII de 3D Studio", e.capacity, "", e.usage, ""});
}

std::string Dialogue(const Edition& e) {
  return Lines({"", "Demostraci\xA2n de las rutinas b\xA0sicas de 3D.", "", e.faceOrder1,
                e.faceOrder2, "", "Puedes utilizar las siguientes teclas:", "",
                "  ENTER:    cambia el color del objeto tridimensional",
                "  ESPACIO:  mueve la fuente de luz alrededor del eje Y",
                "  ESC:      termina la demostraci\xA2n", "  M:        dibuja la malla del objeto",
                "  S:        dibuja el objeto con sombreado plano", ""});
}

const std::string ClearScreen = "\x1b[H\x1b[2J";

// Names that would take over a terminal, or split its line, if echoed raw.
const std::string EscapeName = "esc\x1b[31mred.asc";
const std::string NewlineName = "dos\nlineas.asc";

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The ten-line example of the format: 4 vertices, 2 faces.
const std::string Square =
    Lines({"Tri-mesh, Vertices: 4     Faces: 2", "Vertex list:", "Vertex 0:  X:0  Y:0  Z:0",
           "Vertex 1:  X:10  Y:0  Z:0", "Vertex 2:  X:10  Y:10  Z:0", "Vertex 3:  X:0  Y:10  Z:0",
           "Face list:", "Face 0:    A:0 B:1 C:2", "Face 1:    A:0 B:2 C:3", "end"});

// 100 vertices and 196 faces: counts of different widths.
std::string HundredVertices() {
  std::string text = Lines({"Tri-mesh, Vertices: 100     Faces: 196", "Vertex list:"});
  for (int i = 0; i < 100; ++i) {
    text += Lines({"Vertex " + std::to_string(i) + ":  X:" + std::to_string(i % 10) +
                   "  Y:" + std::to_string(i / 10) + "  Z:" + std::to_string(i % 3)});
  }
  text += Lines({"Face list:"});
  for (int j = 0; j < 196; ++j) {
    text += Lines({"Face " + std::to_string(j) + ":    A:" + std::to_string(j % 100) +
                   " B:" + std::to_string((j + 1) % 100) + " C:" + std::to_string((j + 11) % 100)});
  }
  return text + Lines({"end"});
}

class StartupTest : public testing::TestWithParam<Edition> {
 protected:
  static void SetUpTestSuite() {
    directory = fs::temp_directory_path() / ("startup-" + std::to_string(getpid()));
    fs::create_directories(directory / "carpeta");
    fs::create_directories(directory / "sub");
    mkfifo((directory / "tubo").c_str(), 0644);
    WriteFile(directory / "cuadro.asc", Square);
    WriteFile(directory / "mi modelo.asc", Square);
    WriteFile(directory / "modelo-\xC3\xB1.asc", Square);
    WriteFile(directory / "pir\xC3\xA1mide \xE2\x82\xAC.asc", Square);
    WriteFile(directory / EscapeName, Square);
    WriteFile(directory / NewlineName, Square);
    WriteFile(directory / "malla.asc", HundredVertices());
    WriteFile(directory / "vacio.asc", "");
    WriteFile(directory / "punto.asc",
              Lines({"Tri-mesh, Vertices: 3     Faces: 1",
                     "Vertex list:", "Vertex 0:  X:5  Y:5  Z:5", "Vertex 1:  X:5  Y:5  Z:5",
                     "Vertex 2:  X:5  Y:5  Z:5", "Face list:", "Face 0:    A:0 B:1 C:2", "end"}));
    WriteFile(
        directory / "vertices.asc",
        Lines({"Tri-mesh, Vertices: 3     Faces: 0", "Vertex list:", "Vertex 0:  X:0  Y:0  Z:0",
               "Vertex 1:  X:10  Y:0  Z:0", "Vertex 2:  X:0  Y:10  Z:0", "end"}));
  }
  static void TearDownTestSuite() { fs::remove_all(directory); }

  RunResult RunHere(const std::vector<std::string>& args, std::string_view input = "x",
                    RunOptions options = {}) const {
    options.directory = directory;
    return ::Run(GetParam().program, args, input, options);
  }

  static std::string Path(const std::string& name) { return (directory / name).string(); }

  static fs::path directory;
};

fs::path StartupTest::directory;

// The output begins with `expected`: after the start key the run goes on, with output of its own.
testing::AssertionResult BeginsWith(const std::string& out, const std::string& expected) {
  if (out.compare(0, expected.size(), expected) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "output:\n" << testing::PrintToString(out);
}

TEST_P(StartupTest, WithoutArgumentWritesTheUsageTextOnly) {
  const RunResult run = RunHere({});
  EXPECT_EQ(run.out, Usage(GetParam()));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_P(StartupTest, WhatNamesNoFileGetsTheFileError) {
  for (const char* argument :
       {"nada.asc", "no hay.asc", "carpeta", "tubo", "/dev/null", "sub/../nada.asc"}) {
    const RunResult run = RunHere({argument});
    EXPECT_EQ(run.out, FileError(argument)) << argument;
    EXPECT_EQ(run.exitCode, 1) << argument;
  }
}

// Standard input a FIFO that never had a writer has ended, as a pipe that ends at once: the
// prompt takes the endless Esc, and the run goes to its end with the same bytes. (poll never
// finds such a FIFO ready, and the prompt used to wait for it for ever.) It is opened without
// waiting for a writer, then made blocking, as a program that hands it on leaves it.
TEST_P(StartupTest, AFifoThatNeverHadAWriterEndsTheKeys) {
  const int fifo = open(Path("tubo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  fcntl(fifo, F_SETFL, O_RDONLY);
  RunOptions options;
  options.standardInput = fifo;
  options.timeoutMs = 10000;
  const RunResult run = RunHere({"cuadro.asc"}, "", options);
  close(fifo);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, RunHere({"cuadro.asc"}, "").out);
}

TEST_P(StartupTest, DialogueAndReportWithTheCountsAligned) {
  const RunResult run = RunHere({"malla.asc"});
  EXPECT_TRUE(BeginsWith(run.out, Dialogue(GetParam()) + Report("malla.asc", 100, 196)));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_P(StartupTest, OnlyTheFirstArgumentCounts) {
  RunResult run = RunHere({"cuadro.asc", "nada.asc", "tubo"});
  EXPECT_TRUE(BeginsWith(run.out, Dialogue(GetParam()) + Report("cuadro.asc", 4, 2)));
  EXPECT_EQ(run.exitCode, 0);
  run = RunHere({"nada.asc", "cuadro.asc"});
  EXPECT_EQ(run.out, FileError("nada.asc"));
  EXPECT_EQ(run.exitCode, 1);
}

// The argument is echoed as typed, but for its letters beyond ASCII: they reach the PC in its
// code page, as those letters where it has them and as "?" where it has not (the euro), while
// the file opened is the host's name. Its control characters go to a pipe as they are.
TEST_P(StartupTest, TheArgumentIsEchoedAsTyped) {
  const struct {
    std::string argument;
    std::string shown;
  } cases[] = {
      {"mi modelo.asc", "mi modelo.asc"},
      {"sub/../cuadro.asc", "sub/../cuadro.asc"},
      {Path("cuadro.asc"), Path("cuadro.asc")},
      {"modelo-\xC3\xB1.asc", "modelo-\xA4.asc"},
      {"pir\xC3\xA1mide \xE2\x82\xAC.asc", "pir\xA0mide ?.asc"},
      {EscapeName, EscapeName},
      {NewlineName, NewlineName},
  };
  RunOptions options;
  options.env = HeadlessEnv({"LC_ALL=C.UTF-8"});
  for (const auto& c : cases) {
    const RunResult run = RunHere({c.argument}, "x", options);
    EXPECT_TRUE(BeginsWith(run.out, Dialogue(GetParam()) + Report(c.shown, 4, 2))) << c.argument;
    EXPECT_EQ(run.exitCode, 0) << c.argument;
  }
}

TEST_P(StartupTest, AMeshWithoutFacesIsShown) {
  const RunResult run = RunHere({"vertices.asc"});
  EXPECT_TRUE(BeginsWith(run.out, Dialogue(GetParam()) + Report("vertices.asc", 3, 0)));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_P(StartupTest, AFileWithNothingToShowIsRefused) {
  struct Case {
    const char* file;
    int vertices;
    int faces;
  };
  for (const Case& c : {Case{"vacio.asc", 0, 0}, Case{"punto.asc", 3, 1}}) {
    const RunResult run = RunHere({c.file});
    EXPECT_EQ(run.out, Dialogue(GetParam()) + Counts(c.file, c.vertices, c.faces) + Refusal)
        << c.file;
    EXPECT_EQ(run.exitCode, 1) << c.file;
  }
}

TEST_P(StartupTest, CtrlBreakAtThePromptEndsWith255) {
  const RunResult run = RunHere({"cuadro.asc"}, "\x03");
  EXPECT_EQ(run.out, Dialogue(GetParam()) + Report("cuadro.asc", 4, 2) + "^C\r\n");
  EXPECT_EQ(run.exitCode, 255);
}

TEST_P(StartupTest, InterruptWhileWaitingForTheStartKeyIsACtrlBreak) {
  Session session(GetParam().program, {Path("cuadro.asc")}, Session::Input::Pipe);
  ASSERT_TRUE(session.WaitForOutput("para empezar...\r\n"));
  session.Signal(SIGINT);
  const RunResult run = session.Finish();
  EXPECT_TRUE(run.out.ends_with("para empezar...\r\n^C\r\n"));
  EXPECT_EQ(run.exitCode, 255);
}

// A load is no wait for the break: Ctrl+C during it, as SIGINT from another program or typed
// on the terminal while it is not raw, ends the program at once, far before the 8 GB of the
// sparse file are read, with one ^C (the one the terminal echoes itself, on a terminal).
TEST_P(StartupTest, CtrlCDuringALoadOfAHugeFileEndsTheProgram) {
  const fs::path huge = directory / ("enorme-" + std::string(GetParam().name) + ".asc");
  WriteFile(huge, "");
  fs::resize_file(huge, uintmax_t{8} << 30);
  for (const Session::Input input : {Session::Input::Pipe, Session::Input::Terminal}) {
    const bool terminal = input == Session::Input::Terminal;
    RunOptions options;
    options.timeoutMs = 10000;
    Session session(GetParam().program, {huge.string()}, input, options);
    ASSERT_TRUE(session.WaitForOutput(Dialogue(GetParam()))) << terminal;
    usleep(50000);  // well into the load
    if (terminal) {
      session.Type("\x03");
    } else {
      session.Signal(SIGINT);
    }
    const RunResult run = session.Finish();
    EXPECT_FALSE(run.timedOut) << terminal;
    EXPECT_EQ(run.out, Dialogue(GetParam()) + "^C\r\n") << terminal;
    EXPECT_EQ(run.exitCode, 255) << terminal;
  }
  fs::remove(huge);
}

// The start key 0 leaves the arrow's code waiting, which the animation reads after its first
// frame: the run shows one frame more before the Esc at the end of the input than a run started
// with a plain key.
TEST_P(StartupTest, AKeyWithATwoPartCodeLeavesItsSecondPartWaiting) {
  const auto imagesShown = [this](const std::string& keys) {
    const fs::path frames = directory / ("frames-" + std::string(GetParam().name));
    fs::create_directories(frames);
    RunOptions options;
    options.env = HeadlessEnv({"PC_CAPTURE=" + (frames / "f%d.png").string()});
    const RunResult run = RunHere({MODELS_DIR "/cubo.asc"}, keys, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto images = std::distance(fs::directory_iterator(frames), fs::directory_iterator());
    fs::remove_all(frames);
    return images;
  };
  EXPECT_EQ(imagesShown(std::string("\0P", 2)), imagesShown("x") + 1);
}

// Run as a user without privileges: as root every file could be read.
TEST_P(StartupTest, AFileThatCannotBeOpenedIsARunTimeError) {
  if (!UnprivilegedUser()) GTEST_SKIP() << "no user other than root exists to run the program as";
  const UnprivilegedStage stage(GetParam().program);
  ASSERT_EQ(stage.Problem(), "");
  WriteFile(fs::path(stage.Directory()) / "cerrado.asc", Square);
  fs::permissions(fs::path(stage.Directory()) / "cerrado.asc", fs::perms::none);
  const RunResult run = stage.Run({"cerrado.asc"}, "x");
  EXPECT_TRUE(BeginsWith(run.out, Dialogue(GetParam())));
  EXPECT_EQ(ReportedError(run.out), 5) << run.out;  // access denied
  EXPECT_EQ(run.exitCode, 5);
}

// The memory of the process itself is a regular file whose first page cannot be read.
TEST_P(StartupTest, AFailingReadIsARunTimeError) {
  const RunResult run = RunHere({"/proc/self/mem"});
  EXPECT_TRUE(BeginsWith(run.out, Dialogue(GetParam())));
  EXPECT_EQ(ReportedError(run.out), 30) << run.out;  // read fault
  EXPECT_EQ(run.exitCode, 30);
}

// On a terminal the screen is cleared first and, with a UTF-8 locale, the program's texts are
// shown in Unicode while the argument keeps its bytes; any other locale gets code page 437.
// The name's "ñ" with them, as the PC has it: where the locale is not UTF-8 its bytes are no
// letters, and the PC has them as "?".
TEST_P(StartupTest, OnATerminalTheTextsAreShownInItsCharacterSet) {
  const std::string argument = "modelo-\xC3\xB1.asc";
  const std::string expected = Dialogue(GetParam()) + Report("modelo-??.asc", 4, 2);
  for (const bool utf8 : {true, false}) {
    RunOptions options;
    options.directory = directory;
    options.env = HeadlessEnv({"TERM=xterm", utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C"});
    Session session(GetParam().program, {argument}, Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForRawMode());
    session.Type("x\x1b");  // the start key, then Esc for the animation
    const RunResult run = session.Finish();
    const std::string shown =
        utf8 ? IconvCp437ToUtf8(Dialogue(GetParam()) + "El objeto cargado es: ") + argument +
                   IconvCp437ToUtf8(expected.substr(expected.find("\r\nN")))
             : expected;
    EXPECT_TRUE(BeginsWith(run.out, ClearScreen + shown)) << utf8;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  }
}

// On a terminal the name's control bytes are shown in caret notation: the only escape sequence
// the terminal gets is the one that clears it.
TEST_P(StartupTest, OnATerminalControlBytesOfTheNameAreShownNotSent) {
  struct Case {
    const std::string& name;
    const char* shown;
  } const cases[] = {{EscapeName, "esc^[[31mred.asc"}, {NewlineName, "dos^Jlineas.asc"}};
  for (const Case& c : cases) {
    RunOptions options;
    options.directory = directory;
    options.env = HeadlessEnv({"TERM=xterm", "LC_ALL=C"});
    Session session(GetParam().program, {c.name}, Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForRawMode()) << c.shown;
    session.Type("x\x1b");
    const RunResult run = session.Finish();
    EXPECT_TRUE(BeginsWith(run.out, ClearScreen + Dialogue(GetParam()) + Report(c.shown, 4, 2)))
        << c.shown;
    std::string rest = run.out;
    for (size_t at; (at = rest.find(ClearScreen)) != std::string::npos;) rest.erase(at, 7);
    EXPECT_EQ(rest.find('\x1b'), std::string::npos) << c.shown;
    EXPECT_EQ(run.exitCode, 0);
  }
}

// The clearing sequence is the terminal's own, from its terminfo entry; a terminal that cannot
// clear, or is of no known type, gets none.
TEST_P(StartupTest, ClearingATerminalFollowsItsType) {
  struct Case {
    const char* term;  // null: TERM unset
    const char* clear;
  } const cases[] = {{"xterm", "\x1b[H\x1b[2J"},
                     {"linux", "\x1b[H\x1b[J"},
                     {"dumb", ""},
                     {"no-such-terminal", ""},
                     {nullptr, ""}};
  for (const Case& c : cases) {
    RunOptions options;
    options.directory = directory;
    options.env = HeadlessEnv({"LC_ALL=C"});
    if (c.term != nullptr) options.env.push_back(std::string("TERM=") + c.term);
    Session session(GetParam().program, {"cuadro.asc"}, Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForRawMode());
    session.Type("x\x1b");
    const RunResult run = session.Finish();
    const char* term = c.term != nullptr ? c.term : "(unset)";
    EXPECT_TRUE(BeginsWith(run.out, c.clear + Dialogue(GetParam()))) << term;
    EXPECT_EQ(run.exitCode, 0) << term;
  }
}

TEST_P(StartupTest, CtrlCOnTheTerminalIsACtrlBreakAndLeavesItCooked) {
  RunOptions options;
  options.directory = directory;
  Session session(GetParam().program, {"cuadro.asc"}, Session::Input::Terminal, options);
  ASSERT_TRUE(session.WaitForRawMode());
  EXPECT_FALSE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
  session.Type("\x03");
  const RunResult run = session.Finish();
  EXPECT_TRUE(run.out.ends_with("para empezar...\r\n^C\r\n"));
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
}

// Every signal whose default ends the process, those that dump its core among them, and those
// that nothing of the program sends (SIGXFSZ from a file size limit, SIGPIPE sent by kill).
// (qemu-user, which runs a cross build's programs, keeps the last real-time signals for itself.)
TEST_P(StartupTest, TerminatedWhileRawLeavesTheTerminalCookedAndDiesOfTheSignal) {
  for (const int signal : {SIGTERM, SIGHUP,    SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,   SIGILL,
                           SIGTRAP, SIGSYS,    SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,  SIGXFSZ,
                           SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMIN + 3}) {
    RunOptions options;
    options.directory = directory;
    Session session(GetParam().program, {"cuadro.asc"}, Session::Input::Terminal, options);
    ASSERT_TRUE(session.WaitForRawMode());
    session.Signal(signal);
    const RunResult run = session.Finish();
    EXPECT_EQ(run.signal, signal);
    EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore())) << signal;
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, StartupTest, testing::ValuesIn(Editions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
