// The same bytes on every processor: a table of headless runs (both editions; both modes; every
// ramp; the light turned round until it is behind the mesh; the bundled models, the fixtures and
// runs that end in a run-time error), each summed up as its exit code, its console bytes and
// every frame it showed. The x87 build, the software build and the aarch64 build must all give
// the one table in tests/e2e/expected/cross_table.txt, and, where the corpus of real files is
// beside the checkout, the one of its files in cross_table_corpus.txt. A run-time error's
// LOCATION names a place in that executable: its number is left out, the routine it names
// counts, and so does everything before it.
//
// UPDATE_EXPECTED=1 writes the tables this build gives in their place
// (tests/support/expected_files.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/console_texts.h"
#include "tests/support/corpus.h"
#include "tests/support/expected_files.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a, 64 bits: a digest of bytes that is the same on every processor.
class Digest {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3u;
  }
  void Add(const std::string& text) { Add(text.data(), text.size()); }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
    return text;
  }

 private:
  uint64_t hash_ = 0xCBF29CE484222325u;
};

std::string WithoutLocation(std::string out) {
  const RunTimeErrorReport report = FindRunTimeError(out);
  return report.code < 0 ? out : out.replace(report.location, report.locationLength, "LOCATION");
}

// What a location is an offset from, for addr2line: 0 for an ELF program (its offsets are its
// addresses), the ImageBase of a Windows program's header (its report gives the offset in its
// image).
uint64_t ImageBaseOf(const std::string& program) {
  std::ifstream file(program, std::ios::binary);
  unsigned char header[4096] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  const auto little = [&header](size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | header[at + static_cast<size_t>(i)];
    return value;
  };
  constexpr size_t NewHeaderAt = 0x3C;
  constexpr size_t ImageBaseInOptional = 24;
  constexpr size_t OptionalInHeader = 24;
  constexpr uint64_t Pe32Plus = 0x20B;
  if (header[0] != 'M' || header[1] != 'Z') return 0;
  const size_t pe = little(NewHeaderAt, 4);
  if (pe + OptionalInHeader + ImageBaseInOptional + 8 > sizeof header || little(pe, 4) != 0x4550 ||
      little(pe + OptionalInHeader, 2) != Pe32Plus) {
    return 0;
  }
  return little(pe + OptionalInHeader + ImageBaseInOptional, 8);
}

// The routine of the program that LOCATION names: the outermost of the routines inlined there,
// the one the compiled code belongs to, which a build without debugging information (Release, or
// no build type) finds in its symbol table too. (Not the line: the two builds store a double by
// instructions that the debugging information can give to different lines of one routine, and a
// line moves with every edit above it. Nor the file, which only the debugging information
// knows.) Empty without a report.
std::string RoutineOf(const std::string& program, const std::string& out) {
  const RunTimeErrorReport report = FindRunTimeError(out);
  if (report.code < 0) return "";
  const uint64_t offset =
      std::stoull(out.substr(report.location, report.locationLength), nullptr, 16);
  char address[24];
  std::snprintf(address, sizeof address, "0x%" PRIx64, ImageBaseOf(program) + offset);
  const std::string command = ADDR2LINE " -C -f -i -e '" + program + "' " + address + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "no addr2line";
  std::string found;
  char function[4096];
  char place[4096];
  while (fgets(function, sizeof function, pipe) != nullptr &&
         fgets(place, sizeof place, pipe) != nullptr) {
    const std::string name(function);
    found = name.substr(0, name.find_first_of("(\n"));
  }
  pclose(pipe);
  return found;
}

struct Case {
  std::string name;
  std::string file;  // the argument
  std::string keys;  // after the start key; then the end of the input presses Esc
};

// Wireframe frames, then shading through the four ramps, the light turned 2 degrees a frame
// until it is behind the mesh (past 90 degrees, at 46 turns) and on, then back to the wireframe.
std::string TourKeys() {
  std::string keys = "xxx";
  keys += "s\r\r\r";
  keys += std::string(56, ' ');
  keys += "\rmxx";
  return keys;
}

// Files whose loading ends in a run-time error: overflows at each of the places where a
// mesh's numbers can overflow. (No input makes the rules divide by zero or make an invalid
// operation: every division has a divisor that the program has checked or that cannot be
// zero, and an overflow ends the program before an infinity could meet another.)
const struct {
  const char* name;
  const char* text;
} ErrorFiles[] = {
    {"overflow-in-the-normals",
     "Tri-mesh, Vertices: 3 Faces: 1\r\nVertex list:\r\n"
     "Vertex 0: X:0 Y:0 Z:0\r\nVertex 1: X:1e300 Y:0 Z:0\r\nVertex 2: X:0 Y:1e300 Z:0\r\n"
     "Face list:\r\nFace 0: A:0 B:1 C:2\r\nend\r\n"},
    {"overflow-in-the-centring-sums",
     "Tri-mesh, Vertices: 2 Faces: 0\r\nVertex list:\r\n"
     "Vertex 0: X:1.7e308 Y:0 Z:0\r\nVertex 1: X:1.7e308 Y:0 Z:0\r\nFace list:\r\nend\r\n"},
    {"overflow-in-the-farthest-distance",
     "Tri-mesh, Vertices: 2 Faces: 0\r\nVertex list:\r\n"
     "Vertex 0: X:1.7e308 Y:1.7e308 Z:1.7e308\r\n"
     "Vertex 1: X:-1.7e308 Y:-1.7e308 Z:-1.7e308\r\nFace list:\r\nend\r\n"},
    {"overflow-in-a-normal's-scale",
     "Tri-mesh, Vertices: 3 Faces: 1\r\nVertex list:\r\n"
     "Vertex 0: X:0 Y:0 Z:0\r\nVertex 1: X:3e-162 Y:0 Z:0\r\nVertex 2: X:0 Y:3e-162 Z:0\r\n"
     "Face list:\r\nFace 0: A:0 B:1 C:2\r\nend\r\n"},
};

void AddTours(std::vector<Case>& cases, const std::string& dir,
              std::initializer_list<const char*> names) {
  for (const char* name : names) cases.push_back({name, dir + "/" + name + ".asc", TourKeys()});
}

// The runs of the files in the repository, and of those the test writes.
std::vector<Case> RepositoryCases(const fs::path& scratch) {
  std::vector<Case> cases;
  AddTours(cases, MODELS_DIR, {"cubo", "icosfera", "toro", "nudo", "dos-bloques"});
  AddTours(cases, TEST_DATA_DIR,
           {"sin-dos-puntos", "finales-mezclados", "sin-fin-de-linea", "luces-y-camara",
            "suavizado-en-lista", "objetos-repetidos", "demasiados-vertices"});
  for (const auto& error : ErrorFiles) {
    const fs::path path = scratch / (std::string(error.name) + ".asc");
    std::ofstream(path, std::ios::binary) << error.text;
    cases.push_back({error.name, path.string(), ""});
  }
  return cases;
}

std::vector<Case> CorpusCases() {
  std::vector<Case> cases;
  AddTours(cases, ASC_CORPUS_DIR, {"red-duck", "red-cube", "pinball-house-3d", "nether-ship"});
  return cases;
}

// A run's line of the table, and what it wrote to standard error, shown where the line differs.
struct Row {
  std::string line;
  std::string err;
};

// One line of the table: the run's exit code, its console bytes and its frames.
Row Summary(const Edition& edition, const Case& c, const fs::path& frames) {
  fs::remove_all(frames);
  fs::create_directories(frames);
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + (frames / "f%d.png").string()});
  options.timeoutMs = 120000;
  // Started beside the file and given its name, which the console repeats: the same bytes
  // wherever the tree is.
  options.directory = fs::path(c.file).parent_path().string();
  const RunResult run =
      Run(edition.program, {fs::path(c.file).filename().string()}, "x" + c.keys, options);
  Digest console;
  console.Add(WithoutLocation(run.out));
  Digest pictures;
  int count = 0;
  for (;; ++count) {
    PngImage frame;
    if (!ReadPng((frames / ("f" + std::to_string(count + 1) + ".png")).string(), frame)) break;
    pictures.Add(frame.pixels.data(), frame.pixels.size());
    for (const png_color& color : frame.palette) pictures.Add(&color, sizeof color);
  }
  fs::remove_all(frames);
  std::ostringstream line;
  line << edition.name << " " << c.name << ": exit " << run.exitCode << ", signal " << run.signal
       << ", console " << console.Hex() << ", " << count << " frames " << pictures.Hex();
  const std::string routine = RoutineOf(edition.program, run.out);
  if (!routine.empty()) line << ", in " << routine;
  return {line.str(), run.err};
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every case in both editions, as lines of the table.
std::vector<Row> Table(const std::vector<Case>& cases, const fs::path& scratch) {
  std::vector<Row> table;
  for (const Edition& edition : Editions) {
    for (const Case& c : cases) table.push_back(Summary(edition, c, scratch / "frames"));
  }
  return table;
}

// The table against the expected one of that name, which UPDATE_EXPECTED=1 rewrites first.
void ExpectTable(const std::vector<Row>& table, const std::string& name) {
  if (UpdatingExpectedFiles()) {
    std::ofstream out(EXPECTED_DIR "/" + name);
    for (const Row& row : table) out << row.line << "\n";
  }
  const std::vector<std::string> expected = ReadLines(EXPECTED_DIR "/" + name);
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].line, expected[i]) << "standard error: " << table[i].err;
  }
}

class CrossTableTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(scratch); }
  void TearDown() override { fs::remove_all(scratch); }

  const fs::path scratch = fs::temp_directory_path() / ("cross-table-" + std::to_string(getpid()));
};

TEST_F(CrossTableTest, TheRepositorysFilesGiveTheTableOfEveryProcessor) {
  ExpectTable(Table(RepositoryCases(scratch), scratch), "cross_table.txt");
}

TEST_F(CrossTableTest, TheCorpusGivesTheTableOfEveryProcessor) {
  if (const std::string missing = CorpusMissing(ASC_CORPUS_DIR); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  ExpectTable(Table(CorpusCases(), scratch), "cross_table_corpus.txt");
}

}  // namespace
