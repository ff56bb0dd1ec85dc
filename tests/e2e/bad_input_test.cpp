// Bad input end to end, in both editions: files of every wrong shape, numbers beyond every range,
// paths that name no readable file, and signals while the animation runs. Each case ends in time
// with its message and exit code, and leaves the terminal as it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/console_texts.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// How a run ends: the object shown (after the start key, the end of the input presses Esc), the
// file refused as holding nothing to show, a run-time error while loading or preparing the
// mesh, or the file error.
struct Outcome {
  enum Kind { Shown, Refused, RunTimeError, FileMissing } kind;
  int vertices = 0;
  int faces = 0;
  int error = 0;
};

constexpr int AtCapacity = -1;  // as many vertices as the edition holds

Outcome ShownWith(int vertices, int faces) {
  return {Outcome::Shown, vertices, faces};
}
Outcome RefusedWith(int vertices, int faces) {
  return {Outcome::Refused, vertices, faces};
}
Outcome RunTimeError(int code) {
  return {Outcome::RunTimeError, 0, 0, code};
}
const Outcome FileMissing = {Outcome::FileMissing};

constexpr int FloatOverflow = 205;

// The end of the output and the exit code; the start-up dialogue before them is the start-up
// tests' concern.
void ExpectOutcome(const RunResult& run, const Edition& edition, const std::string& argument,
                   const Outcome& expected) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.err, "");
  const std::string out = testing::PrintToString(run.out);
  const int vertices = expected.vertices == AtCapacity ? edition.maxVertices : expected.vertices;
  switch (expected.kind) {
    case Outcome::Shown: {
      // One frame, then Esc: less than a timer tick.
      const std::string closing = edition.sorted ? NoRateMeasured : "";
      EXPECT_TRUE(run.out.ends_with(Report(argument, vertices, expected.faces) + closing)) << out;
      EXPECT_EQ(run.exitCode, 0);
      break;
    }
    case Outcome::Refused:
      EXPECT_TRUE(run.out.ends_with(Counts(argument, vertices, expected.faces) + Refusal)) << out;
      EXPECT_EQ(run.exitCode, 1);
      break;
    case Outcome::RunTimeError:
      EXPECT_EQ(ReportedError(run.out), expected.error) << out;
      EXPECT_EQ(run.out.find("El objeto cargado es: "), std::string::npos) << out;
      EXPECT_EQ(run.exitCode, expected.error);
      break;
    case Outcome::FileMissing:
      EXPECT_EQ(run.out, FileError(argument));
      EXPECT_EQ(run.exitCode, 1);
      break;
  }
}

using Triple = std::array<std::string, 3>;

// One block as the lines of a file: the Tri-mesh line with the counts as written (the sizes of
// the lists when none are given), the two lists with their headings, and a last line, which the
// loader never uses.
std::vector<std::string> Block(const std::vector<Triple>& vertices,
                               const std::vector<Triple>& faces, std::string vertexCount = "",
                               std::string faceCount = "") {
  if (vertexCount.empty()) vertexCount = std::to_string(vertices.size());
  if (faceCount.empty()) faceCount = std::to_string(faces.size());
  std::vector<std::string> lines = {
      "Tri-mesh, Vertices: " + vertexCount + "     Faces: " + faceCount, "Vertex list:"};
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Triple& v = vertices[i];
    lines.push_back("Vertex " + std::to_string(i) + ":  X:" + v[0] + "  Y:" + v[1] + "  Z:" + v[2]);
  }
  lines.push_back("Face list:");
  for (size_t i = 0; i < faces.size(); ++i) {
    const Triple& f = faces[i];
    lines.push_back("Face " + std::to_string(i) + ":    A:" + f[0] + " B:" + f[1] + " C:" + f[2]);
  }
  lines.push_back("end");
  return lines;
}

// (0, 0, 0), (side, 0, 0), (side, side, 0), (0, side, 0), the side as written.
std::vector<Triple> SquareVertices(const std::string& side) {
  return {{"0", "0", "0"}, {side, "0", "0"}, {side, side, "0"}, {"0", side, "0"}};
}

const std::vector<Triple> SquareFaces = {{"0", "1", "2"}, {"0", "2", "3"}};

// (extent, 0, 0), (-extent, 0, 0) and the origin, without faces: centred as they are, their
// farthest distance is the extent, exactly.
std::vector<std::string> Segment(const std::string& extent) {
  return Block({{extent, "0", "0"}, {"-" + extent, "0", "0"}, {"0", "0", "0"}}, {});
}

// The square of two faces, in ten lines; line 9 holds its second face.
std::vector<std::string> Square(const std::string& side = "10") {
  return Block(SquareVertices(side), SquareFaces);
}

std::vector<std::string> SquareCounted(const std::string& vertexCount,
                                       const std::string& faceCount) {
  return Block(SquareVertices("10"), SquareFaces, vertexCount, faceCount);
}

std::vector<std::string> SquareWithSecondFace(const Triple& face) {
  return Block(SquareVertices("10"), {SquareFaces[0], face});
}

std::string Joined(const std::vector<std::string>& lines, const std::string& ending = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

// Each line's first blank becomes a NUL byte: in the words before the colons, which are not read.
std::vector<std::string> WithNulBytes(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) line[blank] = '\0';
  }
  return lines;
}

// Bytes of every value but 'T', so that no line can begin a block, from a fixed seed.
std::string Garbage(size_t size) {
  std::minstd_rand random(1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    do {
      byte = static_cast<char>(random() & 0xFF);
    } while (byte == 'T');
  }
  return bytes;
}

// 1000 distinct vertices under a count of 32767, then a face: the search for the vertices not
// given runs through the face lines to the end.
std::string ThousandVerticesOf32767() {
  std::vector<Triple> vertices;
  for (int i = 0; i < 1000; ++i)
    vertices.push_back({std::to_string(i), "0", std::to_string(i % 10)});
  return Joined(Block(vertices, {{"0", "1", "2"}}, "32767", "32767"));
}

std::string SquareCutByCtrlZ() {
  std::vector<std::string> lines = Square();
  lines[8] = "Face 1:    A:0" + std::string(1, '\x1A') + " B:2 C:3";
  return Joined(lines);
}

struct FileCase {
  const char* name;
  std::string content;
  Outcome outcome;
};

std::vector<FileCase> FileCases() {
  const std::string tenMegabytes(10 << 20, 'x');
  return {
      {"empty", "", RefusedWith(0, 0)},
      {"binary garbage", Garbage(1 << 16), RefusedWith(0, 0)},
      {"garbage after the mesh", Joined(Square()) + Garbage(1 << 16), ShownWith(4, 2)},
      {"only NUL bytes", std::string(4096, '\0'), RefusedWith(0, 0)},
      {"NUL bytes in the words before the colons", Joined(WithNulBytes(Square())), ShownWith(4, 2)},
      {"LF line ends", Joined(Square(), "\n"), ShownWith(4, 2)},
      {"CR line ends", Joined(Square(), "\r"), ShownWith(4, 2)},
      {"a 10 MB line before the mesh", tenMegabytes + "\r\n" + Joined(Square()), ShownWith(4, 2)},
      {"a 10 MB single line", tenMegabytes, RefusedWith(0, 0)},
      // The second face line is read up to the Ctrl-Z and then the file is at its end.
      {"Ctrl-Z in mid-file", SquareCutByCtrlZ(), ShownWith(4, 1)},

      // Counts: the low 16 bits of the whole number; below 1 reads no line.
      {"vertex count 32767", ThousandVerticesOf32767(), ShownWith(AtCapacity, 0)},
      {"face count 32767", Joined(SquareCounted("4", "32767")), ShownWith(4, 2)},
      // The faces are read, but name vertices that were never stored.
      {"vertex count -5", Joined(SquareCounted("-5", "2")), RefusedWith(0, 0)},
      {"face count -5", Joined(SquareCounted("4", "-5")), ShownWith(4, 0)},
      // 1e9 keeps the low 16 bits CA00h, a negative count.
      {"vertex count 1e9", Joined(SquareCounted("1e9", "2")), RefusedWith(0, 0)},
      {"face count 1e9", Joined(SquareCounted("4", "1e9")), ShownWith(4, 0)},
      {"vertex count 65540, 4 in 16 bits", Joined(SquareCounted("65540", "2")), ShownWith(4, 2)},
      {"vertex count beyond 32 bits reads as 0", Joined(SquareCounted("1e10", "2")),
       RefusedWith(0, 0)},

      // A face naming a vertex that was not stored is dropped.
      {"vertex number past the last", Joined(SquareWithSecondFace({"0", "2", "4"})),
       ShownWith(4, 1)},
      {"vertex number before the first", Joined(SquareWithSecondFace({"-1", "2", "3"})),
       ShownWith(4, 1)},
      {"vertex number 1e9", Joined(SquareWithSecondFace({"1e9", "2", "3"})), ShownWith(4, 1)},
      {"vertex number 65536, the first in 16 bits",
       Joined(SquareWithSecondFace({"65536", "2", "3"})), ShownWith(4, 2)},

      // The normals' cross products, near 1e600, overflow a double when stored.
      {"coordinates 1e300", Joined(Square("1e300")), RunTimeError(FloatOverflow)},
      // Without faces: the sums stay in range and the squares are formed in extended precision.
      {"coordinates 1e300 without faces", Joined(Block(SquareVertices("1e300"), {})),
       ShownWith(4, 0)},
      {"coordinates 1e-300", Joined(Square("1e-300")), ShownWith(4, 2)},
      // The fit scales the farthest vertex, at a distance R, by 180 / R, a double: it overflows
      // for R up to 1.0012832363282406e-306, and one double more is fitted.
      {"extent 1.5e-306", Joined(Segment("1.5e-306")), ShownWith(3, 0)},
      {"the smallest extent fitted", Joined(Segment("1.0012832363282408e-306")), ShownWith(3, 0)},
      {"the largest extent that overflows", Joined(Segment("1.0012832363282406e-306")),
       RunTimeError(FloatOverflow)},
      {"extent 5e-307", Joined(Segment("5e-307")), RunTimeError(FloatOverflow)},
      {"subnormal coordinates", Joined(Square("1e-310")), RunTimeError(FloatOverflow)},
      // Numbers beyond a double, and what is not a decimal number, read as 0.
      {"coordinates 1e400", Joined(Square("1e400")), RefusedWith(4, 2)},
      {"coordinates nan", Joined(Square("nan")), RefusedWith(4, 2)},
      {"coordinates inf", Joined(Square("inf")), RefusedWith(4, 2)},
      {"centring sums overflow", Joined(Block(SquareVertices("1.7e308"), {})),
       RunTimeError(FloatOverflow)},
      {"farthest distance overflows",
       Joined(Block({{"1.7e308", "1.7e308", "1.7e308"}, {"-1.7e308", "-1.7e308", "-1.7e308"}}, {})),
       RunTimeError(FloatOverflow)},

      // Centring leaves these a rounding error away from the origin, yet they are one point.
      {"all vertices equal",
       Joined(Block({{"0.1", "0.1", "0.1"}, {"0.1", "0.1", "0.1"}, {"0.1", "0.1", "0.1"}},
                    {{"0", "1", "2"}})),
       RefusedWith(3, 1)},
      {"a single vertex", Joined(Block({{"3", "4", "5"}}, {})), RefusedWith(1, 0)},
      {"faces without vertices", Joined(Block({}, SquareFaces)), RefusedWith(0, 0)},
  };
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const std::string NonUtf8File = "mi\xFF modelo \x80.asc";

// A file behind directories nested deeper than a path may name, made one step at a time; the
// path to it from `base`.
std::string MakeDeepFile(const fs::path& base, const std::string& content) {
  const std::string name(200, 'd');
  std::string path;
  int dir = open(base.c_str(), O_DIRECTORY | O_CLOEXEC);
  while (path.size() <= PATH_MAX) {
    mkdirat(dir, name.c_str(), 0755);
    const int next = openat(dir, name.c_str(), O_DIRECTORY | O_CLOEXEC);
    close(dir);
    dir = next;
    path += name + "/";
  }
  const int file = openat(dir, "cuadro.asc", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  EXPECT_EQ(write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(file);
  close(dir);
  return path + "cuadro.asc";
}

class BadInputTest : public testing::TestWithParam<Edition> {
 protected:
  static void SetUpTestSuite() {
    directory = fs::temp_directory_path() / ("bad-input-" + std::to_string(getpid()));
    fs::create_directories(directory);
    WriteFile(directory / "cuadro.asc", Joined(Square()));
    WriteFile(directory / NonUtf8File, Joined(Square()));
    fs::create_symlink("bucle", directory / "bucle");
    deepFile = MakeDeepFile(directory, Joined(Square()));
  }
  static void TearDownTestSuite() { fs::remove_all(directory); }

  RunResult RunHere(const std::string& argument) const {
    RunOptions options;
    options.directory = directory;
    return ::Run(GetParam().program, {argument}, "x", options);
  }

  static fs::path directory;
  static std::string deepFile;
};

fs::path BadInputTest::directory;
std::string BadInputTest::deepFile;

TEST_P(BadInputTest, EveryFileEndsWithItsOutcome) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    WriteFile(directory / "caso.asc", c.content);
    ExpectOutcome(RunHere("caso.asc"), GetParam(), "caso.asc", c.outcome);
  }
}

// The existence test takes a path as typed and succeeds only when the system reports a regular
// file's attributes. The name is echoed as the PC has it: a byte that is no character of the
// host's encoding (the C locale's here) as "?", though the file opened is the host's name.
TEST_P(BadInputTest, EveryPathEndsWithItsOutcome) {
  const struct {
    const char* name;
    std::string argument;
    Outcome outcome;
    std::string shown;  // the argument as echoed, when not as typed
  } cases[] = {
      {"a device", "/dev/zero", FileMissing, ""},
      {"through a missing directory", "falta/cuadro.asc", FileMissing, ""},
      {"through a file", "cuadro.asc/cuadro.asc", FileMissing, ""},
      {"a link to itself", "bucle", FileMissing, ""},
      {"a name longer than NAME_MAX", std::string(NAME_MAX + 1, 'n'), FileMissing, ""},
      {"a path longer than PATH_MAX to a file", deepFile, FileMissing, ""},
      {"an empty argument", "", FileMissing, ""},
      {"non-UTF-8 bytes and blanks, no file", "no\xFE existe \x81.asc", FileMissing,
       "no? existe ?.asc"},
      {"non-UTF-8 bytes and blanks, a file", NonUtf8File, ShownWith(4, 2), "mi? modelo ?.asc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOutcome(RunHere(c.argument), GetParam(), c.shown.empty() ? c.argument : c.shown,
                  c.outcome);
  }
}

// Run as a user without privileges: as root every directory could be searched. (A file that
// cannot be read is the start-up tests'.)
TEST_P(BadInputTest, AFileInADirectoryThatCannotBeSearchedIsMissing) {
  if (!UnprivilegedUser()) GTEST_SKIP() << "no user other than root exists to run the program as";
  const UnprivilegedStage stage(GetParam().program);
  ASSERT_EQ(stage.Problem(), "");
  const fs::path closed = fs::path(stage.Directory()) / "cerrada";
  fs::create_directories(closed);
  WriteFile(closed / "cuadro.asc", Joined(Square()));
  fs::permissions(closed, fs::perms::none);
  const RunResult run = stage.Run({"cerrada/cuadro.asc"}, "x");
  ExpectOutcome(run, GetParam(), "cerrada/cuadro.asc", FileMissing);
}

// How the programs started while it lives find a signal: its disposition is inherited.
class StartedWith {
 public:
  StartedWith(int signal, sighandler_t disposition)
      : signal_(signal), saved_(std::signal(signal, disposition)) {}
  ~StartedWith() { std::signal(signal_, saved_); }
  StartedWith(const StartedWith&) = delete;
  StartedWith& operator=(const StartedWith&) = delete;

 private:
  int signal_;
  sighandler_t saved_;
};

size_t FilesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Waits until `dir` holds `count` files.
bool WaitForFiles(const fs::path& dir, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (FilesIn(dir) < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The torus, every frame shown captured into `frames`, so that the test sees the animation run.
RunOptions CapturingFrames(const fs::path& frames) {
  fs::remove_all(frames);
  fs::create_directories(frames);
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + (frames / "f%d.png").string()});
  return options;
}

// The start key and a few frames' keys; on a terminal the frames then run on without keys.
testing::AssertionResult EnterAnimation(Session& session, const fs::path& frames) {
  if (!session.WaitForOutput("para empezar...\r\n"))
    return testing::AssertionFailure() << "no prompt";
  session.Type("xxxx");
  if (!WaitForFiles(frames, 2)) return testing::AssertionFailure() << "no frames";
  return testing::AssertionSuccess();
}

const char* InputName(Session::Input input) {
  return input == Session::Input::Terminal ? "terminal" : "pipe";
}

// The program dies of the signal, as it would have without its handler, and a terminal that the
// animation holds raw is put back first.
TEST_P(BadInputTest, TerminatedDuringTheAnimationDiesOfTheSignal) {
  const fs::path frames = directory / "cuadros";
  for (const Session::Input input : {Session::Input::Terminal, Session::Input::Pipe}) {
    for (const int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(InputName(input)) + ", " + strsignal(signal));
      const bool terminal = input == Session::Input::Terminal;
      const RunOptions options = CapturingFrames(frames);
      const StartedWith handled(signal, SIG_DFL);
      Session session(GetParam().program, {MODELS_DIR "/toro.asc"}, input, options);
      ASSERT_TRUE(EnterAnimation(session, frames));
      if (terminal) {
        EXPECT_FALSE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
      }
      session.Signal(signal);
      const RunResult run = session.Finish();
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.signal, signal);
      if (terminal) {
        EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
      }
    }
  }
  fs::remove_all(frames);
}

// Started under nohup, the program outlives the hang-up and goes on to its normal end.
TEST_P(BadInputTest, AHangUpIgnoredAtTheStartStaysIgnored) {
  const fs::path frames = directory / "cuadros";
  for (const Session::Input input : {Session::Input::Terminal, Session::Input::Pipe}) {
    SCOPED_TRACE(InputName(input));
    const RunOptions options = CapturingFrames(frames);
    const StartedWith ignored(SIGHUP, SIG_IGN);
    Session session(GetParam().program, {MODELS_DIR "/toro.asc"}, input, options);
    ASSERT_TRUE(EnterAnimation(session, frames));
    // Counted before the keys go in: from a pipe the program may show their frames at once.
    const size_t shownBefore = FilesIn(frames);
    session.Signal(SIGHUP);
    session.Type("xxx");
    EXPECT_TRUE(WaitForFiles(frames, shownBefore + 3));
    if (input == Session::Input::Terminal) {
      session.Type("\x1b");
    } else {
      session.CloseInput();
    }
    const RunResult run = session.Finish();
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0);
    if (input == Session::Input::Terminal) {
      EXPECT_TRUE(SameTerminalSettings(session.TerminalNow(), session.TerminalBefore()));
    }
  }
  fs::remove_all(frames);
}

INSTANTIATE_TEST_SUITE_P(Editions, BadInputTest, testing::ValuesIn(Editions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
