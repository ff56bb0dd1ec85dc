// ascconv and the two programs read an .asc by the same rules: on texts that bend the format
// (counts in other notations, keywords inside lines, tabs, line ends of every kind, several
// objects), the programs report the vertices and faces that ascconv converts, and ascconv makes
// one object of each block the loader found.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mesh/asc_loader.h"
#include "tests/support/scratch_directory.h"
#include "tests/tools/converter.h"

namespace {

// The two separators that Triangle() varies; the defaults end a line with carriage return and line
// feed and put one space between fields.
struct Lines {
  std::string end = "\r\n";  // the line end
  std::string blank = " ";   // between a line's fields
};

// A block of one triangle named `name`, under the Tri-mesh line `heading`.
std::string Triangle(const std::string& name, const std::string& heading, const Lines& lines = {},
                     const std::string& faceC = "2") {
  const std::string& e = lines.end;
  const std::string& b = lines.blank;
  // Vertex and face numbers start again at 0 in each block, so `faceC` counts from the block's own
  // first vertex. The heading goes in as given: `lines.blank` does not reach its fields.
  return "Named object: \"" + name + "\"" + e + heading + e + "Vertex list:" + e + "Vertex 0:" + b +
         "X:0" + b + "Y:0" + b + "Z:0" + e + "Vertex 1:" + b + "X:10" + b + "Y:0" + b + "Z:0" + e +
         "Vertex 2:" + b + "X:0" + b + "Y:10" + b + "Z:5" + e + "Face list:" + e + "Face 0:" + b +
         "A:0" + b + "B:1" + b + "C:" + faceC + e;
}

const std::string Plain = "Tri-mesh, Vertices: 3     Faces: 1";

struct Object {
  std::string name;
  int vertices;
  int faces;
  // Lets EXPECT_EQ compare whole vectors of objects, names and order included.
  bool operator==(const Object&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Object
// to be used in failure messages.
void PrintTo(const Object& object, std::ostream* out) {
  *out << '"' << object.name << "\" " << object.vertices << " vertices " << object.faces
       << " faces";
}

// One text with two expectations: CountsLine() sums `objects` for ascconv's report, while
// `vertices` and `faces` are compared with what each program prints.
struct Case {
  const char* what;
  std::string text;
  std::vector<Object> objects;  // as ascconv converts them
  int vertices;                 // as the programs report them
  int faces;
};

std::vector<Case> Cases() {
  const Lines tabs{"\r\n", "\t"};
  const Lines feeds{"\n", " "};
  const Lines returns{"\r", " "};
  return {
      {"counts in exponent notation",
       Triangle("uno", "Tri-mesh, Vertices: 0.3e1     Faces: 1") + Triangle("dos", Plain) +
           "end\r\n",
       {{"uno", 3, 1}, {"dos", 3, 1}},
       6,
       2},
      {"counts signed, with fractions and exponents",
       Triangle("uno", "Tri-mesh, Vertices: +3     Faces: 1.0") +
           Triangle("dos", "Tri-mesh, Vertices: 3.9   Faces: 1E0") + "end\r\n",
       {{"uno", 3, 1}, {"dos", 3, 1}},
       6,
       2},
      {"keywords inside lines are not headings",
       Triangle("uno", Plain) + "Comment: a Tri-mesh, Vertices: 5 Faces: 5\r\n" +
           "  Tri-mesh, Vertices: 7     Faces: 7\r\n" + "Named object: \"Camara01\"\r\n" +
           "Camera (Target: 0 0 0)\r\n" +
           Triangle("dos", Plain + "\r\nMapped Named object: \"fantasma\"") + "end\r\n",
       {{"uno", 3, 1}, {"dos", 3, 1}},
       6,
       2},
      {"tabs between the fields",
       Triangle("uno", "Tri-mesh,\tVertices:\t3\tFaces:\t1", tabs) +
           Triangle("dos", "Tri-mesh,\tVertices: 3\tFaces:  1", tabs) + "end\r\n",
       {{"uno", 3, 1}, {"dos", 3, 1}},
       6,
       2},
      {"line feeds alone and carriage returns alone",
       Triangle("uno", Plain, feeds) + Triangle("dos", Plain, returns) + "end\r",
       {{"uno", 3, 1}, {"dos", 3, 1}},
       6,
       2},
      {"nothing after the end-of-file character",
       Triangle("uno", Plain) + Triangle("dos", Plain) + "end\r\n\x1a" + Triangle("tres", Plain) +
           "end\r\n",
       {{"uno", 3, 1}, {"dos", 3, 1}},
       6,
       2},
      {"a face that joins two blocks makes one object of the file",
       Triangle("uno", Plain) + Triangle("dos", Plain, {}, "-3") + "end\r\n",
       {{"modelo", 6, 2}},
       6,
       2},
      {"a count that is not a number counts none",
       Triangle("uno", "Tri-mesh, Vertices: 3,    Faces: 1") + Triangle("dos", Plain) + "end\r\n",
       {{"modelo", 3, 2}},
       3,
       2},
  };
}

// The count after `label` in the programs' report, or -1 without one.
int ReportedCount(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  // No expected count is negative, so a missing label fails the comparison. std::stoi skips spaces
  // before the number and stops after its digits.
  return at == std::string::npos ? -1 : std::stoi(out.substr(at + label.size()));
}

// The objects of an .asc that ascconv wrote, as the loader finds them.
std::vector<Object> ObjectsOf(const std::string& path) {
  const auto mesh = std::make_unique<MeshObject>();
  std::vector<AscBlockRead> blocks;
  LoadAsc(path.c_str(), *mesh, false, &blocks);
  std::vector<Object> objects;
  for (const AscBlockRead& block : blocks) {
    // First and last are both inclusive: vertices 3 to 5 make 5 - 3 + 1 = 3.
    objects.push_back({block.name, block.lastVertex - block.firstVertex + 1,
                       block.lastFace - block.firstFace + 1});
  }
  return objects;
}

// The totals as ascconv words them, such as "2 objects, 6 vertices, 2 faces" or, for the joined
// blocks, "1 object, 6 vertices, 2 faces".
std::string CountsLine(const Case& c) {
  int vertices = 0;
  int faces = 0;
  for (const Object& object : c.objects) {
    vertices += object.vertices;
    faces += object.faces;
  }
  const auto plural = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return plural(static_cast<int>(c.objects.size()), "object", "objects") + ", " +
         plural(vertices, "vertex", "vertices") + ", " + plural(faces, "face", "faces");
}

TEST(AscAgreement, ProgramsAndAscconvReadTheSameBlocks) {
  const ScratchDirectory scratch("asc_agreement");
  ASSERT_FALSE(scratch.Path().empty());
  // The cases that end as one object expect the name "modelo", which is this file's stem and not a
  // name in their text; change both together.
  const std::string in = scratch.Path() + "/modelo.asc";
  const std::string out = scratch.Path() + "/convertido.asc";
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // program opens it. Each case overwrites the one before.
    std::ofstream(in, std::ios::binary) << c.text;
    for (const char* program : Programs) {
      // The :: is needed because testing::Test has a member named Run that would hide the
      // function.
      const RunResult run = ::Run(program, {in});
      EXPECT_EQ(ReportedCount(run.out, "N\xA3mero de v\x82rtices: "), c.vertices) << program;
      EXPECT_EQ(ReportedCount(run.out, "N\xA3mero de caras:    "), c.faces) << program;
    }
    const RunResult converted = Ascconv({in, out});
    // Stops the whole test, since `out` could still hold the previous case's conversion and the
    // checks below would read that.
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_NE(converted.err.find(in + ": " + CountsLine(c) + "\n"), std::string::npos)
        << converted.err;
    // Reads the written file back with the programs' own loader, so block names, order and sizes
    // are checked, beyond the totals in the report.
    EXPECT_EQ(ObjectsOf(out), c.objects);
  }
}

}  // namespace
