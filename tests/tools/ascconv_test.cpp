// ascconv as a user runs it: its command line, its refusals, where its output goes, the up
// direction and the winding it gives, round trips of the bundled models and the corpus, and a
// large model of our own fitted to the programs' capacity.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bumpy_sphere.h"
#include "tests/support/corpus.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"
#include "tests/tools/child_process.h"
#include "tests/tools/converter.h"

namespace {

namespace fs = std::filesystem;

std::string Model(const std::string& name) {
  return std::string(MODELS_DIR) + "/" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool IsOneLine(const std::string& text) {
  return text.starts_with("ascconv: ") && text.find('\n') == text.size() - 1;
}

// The last line of the text, with its line end.
std::string LastLine(const std::string& text) {
  const size_t end = text.empty() ? 0 : text.rfind('\n', text.size() - 2);
  return end == std::string::npos ? text : text.substr(end + 1);
}

// A unit cube in OBJ (Y-up, anticlockwise from outside), with a tower on top when `tower` so
// that up is plain to see: the top vertex at y = 5.
std::string CubeObj(bool insideOut = false, bool tower = false) {
  std::string obj =
      "o cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
      "v 0.5 5 0.5\n";
  const int quads[6][4] = {{1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5},
                           {3, 7, 8, 4}, {1, 3, 4, 2}, {5, 6, 8, 7}};
  for (int q = 0; q < 6; ++q) {
    const int* f = quads[q];
    if (tower && q == 3) {  // the top, +y, as four triangles up to the apex
      for (int k = 0; k < 4; ++k) {
        const int a = f[k], b = f[(k + 1) % 4];
        obj += insideOut ? "f " + std::to_string(b) + " " + std::to_string(a) + " 9\n"
                         : "f " + std::to_string(a) + " " + std::to_string(b) + " 9\n";
      }
      continue;
    }
    obj += insideOut ? "f " + std::to_string(f[3]) + " " + std::to_string(f[2]) + " " +
                           std::to_string(f[1]) + " " + std::to_string(f[0]) + "\n"
                     : "f " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " +
                           std::to_string(f[2]) + " " + std::to_string(f[3]) + "\n";
  }
  return obj;
}

struct Box {
  std::array<double, 3> low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  double Diagonal() const {
    return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
  }
};

Box BoundsOf(const LoadedMesh& mesh) {
  Box box;
  for (const auto& v : mesh.vertices) {
    for (int k = 0; k < 3; ++k) {
      box.low[k] = std::min(box.low[k], v[k]);
      box.high[k] = std::max(box.high[k], v[k]);
    }
  }
  return box;
}

class Ascconv : public testing::Test {
 protected:
  ScratchDirectory scratch_{"ascconv"};
  std::string In(const std::string& name) const { return scratch_.Path() + "/" + name; }
  void ExpectRoundTrips(const std::vector<std::string>& files);
};

TEST_F(Ascconv, AnswersItsCommandLine) {
  const std::string obj = In("cube.obj");
  WriteFile(obj, CubeObj());
  const std::string asc = In("out.asc");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "give one model to read and one file to write"},
      {{obj}, "give one model"},
      {{obj, asc, "extra.asc"}, "give one model"},
      {{obj, asc, "--bogus"}, "unknown option --bogus"},
      {{obj, asc, "-x"}, "unknown option -x (-- ends the options, for a file named so)"},
      {{obj, asc, "--scale", "1e400"}, "--scale takes a number that a double holds"},
      {{obj, asc, "--scale", "0"}, "--scale takes a number above 0, not '0'"},
      {{obj, asc, "--for"}, "--for needs a value"},
      {{obj, asc, "--for", "doom"}, "--for takes polivista or dudidaz, not 'doom'"},
      {{obj, asc, "--max-vertices", "871"}, "--max-vertices for polivista takes a whole number"},
      {{obj, asc, "--for", "dudidaz", "--max-faces", "921"}, "from 1 to 920"},
      {{obj, asc, "--max-faces", "0"}, "from 1 to 870"},
      {{obj, asc, "--max-vertices", "12x"}, "not '12x'"},
      {{obj, asc, "--up", "x"}, "--up takes y or z"},
      {{obj, asc, "--time-limit", "0"}, "--time-limit takes a number of seconds"},
      {{obj, asc, "--memory-limit", "1"}, "--memory-limit takes a whole number from 16"},
      {{obj, In("out.txt")}, "must end in .asc, .obj, .stl, .ply, .gltf or .glb"},
      {{obj, In("out.obj")}, "only .asc into other formats"},
      {{Model("cubo.asc"), In("out.obj"), "--for", "dudidaz"}, "are for an .asc output"},
  };
  for (const Case& c : cases) {
    const RunResult run = ::Ascconv(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with(" (see ascconv --help)\n")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Entries(scratch_.Path()), std::vector<std::string>{"cube.obj"});

  const RunResult help = ::Ascconv({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: ascconv MODEL OUT.asc [--for polivista|dudidaz]"));
  EXPECT_NE(help.out.find("Exit codes: 0 done, 1 "), std::string::npos);
  EXPECT_EQ(help.err, "");
}

TEST_F(Ascconv, RefusesBadInputWithOneLineNamingTheFile) {
  fs::create_directory(In("folder"));
  fs::create_directory(In("folder.asc"));
  WriteFile(In("empty.obj"), "");
  WriteFile(In("garbage.obj"), "this is not a model\n");
  WriteFile(In("garbage.xyz"), "nor is this\n");
  WriteFile(In("nan.obj"), "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // Beyond a double, as OBJ is read (and beyond a float: 1e39 is read as a number).
  WriteFile(In("infinite.obj"), "v 1e309 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  WriteFile(In("lines.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\np 1\n");
  WriteFile(In("faceless.asc"),
            "Tri-mesh, Vertices: 1     Faces: 0\r\nVertex list:\r\n"
            "Vertex 0:  X:1 Y:2 Z:3\r\nFace list:\r\nend\r\n");
  WriteFile(In("huge.asc"),
            "Tri-mesh, Vertices: 3     Faces: 1\r\nVertex list:\r\n"
            "Vertex 0:  X:1e300 Y:0 Z:0\r\nVertex 1:  X:0 Y:1 Z:0\r\n"
            "Vertex 2:  X:0 Y:0 Z:1\r\nFace list:\r\nFace 0:  A:0 B:1 C:2\r\nend\r\n");
  WriteFile(In("out.asc"), "good");  // stays as it was through every failure
  struct Case {
    std::string input;
    std::string output;
    std::string named;
    const char* cause;
  };
  const std::string out = In("out.asc");
  const Case cases[] = {
      {In("missing.obj"), out, In("missing.obj"), "No such file or directory"},
      {In("folder"), out, In("folder"), "is a directory"},
      {In("empty.obj"), out, In("empty.obj"), "is empty"},
      {In("garbage.obj"), out, In("garbage.obj"), "holds no triangles"},
      {In("garbage.xyz"), out, In("garbage.xyz"), "assimp: No suitable reader found"},
      {In("nan.obj"), out, In("nan.obj"), "a coordinate that is not a finite number"},
      {In("infinite.obj"), out, In("infinite.obj"), "a coordinate that is not a finite number"},
      {In("lines.obj"), out, In("lines.obj"), "holds no triangles, only points and lines"},
      {In("faceless.asc"), out, In("faceless.asc"), "holds no triangles"},
      // A float cannot hold 1e300 (an .asc can: see KeepsEveryVertexAtAnySize).
      {In("huge.asc"), In("out.glb"), In("out.glb"), "beyond the range of its 32-bit numbers"},
      {Model("cubo.asc"), In("nowhere/out.asc"), In("nowhere/out.asc"),
       "No such file or directory"},
      {Model("cubo.asc"), In("folder.asc"), In("folder.asc"), "is a directory"},
  };
  for (const Case& c : cases) {
    const RunResult run = ::Ascconv({c.input, c.output});
    EXPECT_EQ(run.exitCode, 1) << c.input;
    // The failure is the last line; only a refusal after the reading has the reading's report
    // before it.
    const std::string line = LastLine(run.err);
    EXPECT_TRUE(IsOneLine(line)) << run.err;
    EXPECT_TRUE(line.starts_with("ascconv: " + c.named + ": ")) << run.err;
    EXPECT_NE(line.find(c.cause), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadFile(out), "good");
  EXPECT_EQ(Entries(scratch_.Path()),
            (std::vector<std::string>{"empty.obj", "faceless.asc", "folder", "folder.asc",
                                      "garbage.obj", "garbage.xyz", "huge.asc", "infinite.obj",
                                      "lines.obj", "nan.obj", "out.asc"}));
}

TEST_F(Ascconv, TellsItsVersion) {
  const RunResult run = ::Ascconv({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string("ascconv ") + PROJECT_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

// Files cut short are called truncated, as is a PLY whose counts need more than it holds, and
// an .asc beyond the loader's capacity says so.
TEST_F(Ascconv, CallsATruncatedFileTruncated) {
  ASSERT_EQ(::Ascconv({Model("toro.asc"), In("toro.glb")}).exitCode, 0);
  ASSERT_EQ(::Ascconv({Model("toro.asc"), In("toro.stl")}).exitCode, 0);
  ASSERT_EQ(::Ascconv({Model("toro.asc"), In("toro.ply")}).exitCode, 0);
  const std::string glb = ReadFile(In("toro.glb")), stl = ReadFile(In("toro.stl"));
  const std::string ply = ReadFile(In("toro.ply"));
  WriteFile(In("cut.glb"), glb.substr(0, glb.size() / 2));
  WriteFile(In("cut.stl"), stl.substr(0, stl.size() - 10));
  // Its vertices' bytes cut: its faces may hold any number of corners, and then none.
  WriteFile(In("cut.ply"), ply.substr(0, ply.size() / 4));
  WriteFile(In("lying.ply"),
            "ply\nformat ascii 1.0\nelement vertex 1000000000\nproperty float x\n"
            "property float y\nproperty float z\nelement face 1\n"
            "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
  const std::string asc = ReadFile(Model("toro.asc"));
  WriteFile(In("cut.asc"), asc.substr(0, asc.size() / 2));
  WriteFile(In("large.asc"),
            "Tri-mesh, Vertices: 3     Faces: 40000\r\nVertex list:\r\n"
            "Vertex 0:  X:1 Y:0 Z:0\r\nVertex 1:  X:0 Y:1 Z:0\r\n"
            "Vertex 2:  X:0 Y:0 Z:1\r\nFace list:\r\nFace 0:  A:0 B:1 C:2\r\nend\r\n");
  struct Case {
    std::string file;
    std::string says;
  };
  const Case cases[] = {
      {"cut.glb", "is truncated: its header says " + std::to_string(glb.size()) +
                      " bytes, and it holds " + std::to_string(glb.size() / 2)},
      {"cut.stl", "is truncated: its header says " + std::to_string(stl.size())},
      {"cut.ply", "is truncated or its counts are wrong: the counts of its header need at least "},
      {"lying.ply",
       "is truncated or its counts are wrong: the counts of its header need at least "
       "6000000"},
      {"cut.asc", "is truncated: it declares 435 vertices and 870 faces, and holds "},
      {"large.asc",
       "holds 3 vertices and 40000 faces, more than the 32766 of each that the "
       ".asc loader holds"},
  };
  for (const Case& c : cases) {
    const RunResult run = ::Ascconv({In(c.file), In("out.asc")});
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_TRUE(run.err.starts_with("ascconv: " + In(c.file) + ": " + c.says)) << run.err;
  }
}

// A small file that asks for far more memory than its size (a face of 2^28 corners) is stopped
// at the limit for its size, a few hundred megabytes, and says so.
TEST_F(Ascconv, StopsAReadingThatTakesFarMoreMemoryThanTheFilesSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator needs room beyond the limit";
#endif
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint32_t count = 1u << 28;
  std::string ply =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
      "property float y\nproperty float z\nelement face 1\n"
      "property list uint int vertex_indices\nend_header\n";
  ply.append(reinterpret_cast<const char*>(corners), sizeof corners);
  ply.append(reinterpret_cast<const char*>(&count), sizeof count);
  ply.append(64, '\0');
  WriteFile(In("bomb.ply"), ply);
  const RunResult run = ::Ascconv({In("bomb.ply"), In("out.asc")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "ascconv: " + In("bomb.ply") +
                         ": reading it needs more than 384 MB of memory, the limit for a file of "
                         "its size (see --memory-limit)\n");
}

// A model of any size keeps its shape in the .asc's lines; --scale makes it another size.
TEST_F(Ascconv, WritesCoordinatesWithDigitsForTheModelsSize) {
  for (const double size : {1e-9, 1e-5, 1.0, 1e6}) {
    std::ostringstream obj;
    obj.precision(17);
    obj << "v 0 0 0\nv " << size << " 0 0\nv 0 " << size << " 0\nv 0 0 " << 0.5 * size
        << "\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    WriteFile(In("small.obj"), obj.str());
    for (const double scale : {1.0, 1000.0}) {
      const RunResult run = ::Ascconv(
          {In("small.obj"), In("small.asc"), "--up", "z", "--scale", std::to_string(scale)});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const Box box = BoundsOf(LoadAscFile(In("small.asc")));
      const double expected = size * scale;
      EXPECT_NEAR(box.high[0], expected, expected * 1e-5) << size << " x " << scale;
      EXPECT_NEAR(box.high[1], expected, expected * 1e-5) << size << " x " << scale;
      EXPECT_NEAR(box.high[2], 0.5 * expected, expected * 1e-5) << size << " x " << scale;
    }
  }
  const RunResult refused = ::Ascconv({In("small.obj"), In("small.asc"), "--scale", "-2"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--scale takes a number above 0, not '-2'"), std::string::npos);
}

// A model of any size from 1e-300 to 1e300, anywhere, keeps every vertex distinct through the
// .asc and its shape to six digits; where decimals cannot keep them apart (or would make lines
// longer than the loader reads) each coordinate is written to the bit, whether the model was
// read from an .asc or made that size with --scale. A model that six decimals hold keeps them.
// 800 vertices on a sphere of radius 1, each a face's corner with the next two.
std::vector<std::array<double, 3>> SpherePoints() {
  std::vector<std::array<double, 3>> unit;
  for (int i = 0; i < 800; ++i) {
    const double z = 1 - (2 * i + 1) / 800.0, ring = std::sqrt(1 - z * z), turn = 2.39996 * i;
    unit.push_back({ring * std::cos(turn), ring * std::sin(turn), z});
  }
  return unit;
}

TEST_F(Ascconv, KeepsEveryVertexAtAnySize) {
  const std::vector<std::array<double, 3>> unit = SpherePoints();
  const auto asc = [&](double size, double offset) {
    std::string text = "Tri-mesh, Vertices: 800     Faces: 798\r\nVertex list:\r\n";
    char line[160];
    for (size_t i = 0; i < unit.size(); ++i) {
      std::snprintf(line, sizeof line, "Vertex %zu:  X:%.17g Y:%.17g Z:%.17g\r\n", i,
                    unit[i][0] * size + offset, unit[i][1] * size, unit[i][2] * size);
      text += line;
    }
    text += "Face list:\r\n";
    for (int f = 0; f < 798; ++f) {
      std::snprintf(line, sizeof line, "Face %d:  A:%d B:%d C:%d\r\n", f, f, f + 1, f + 2);
      text += line;
    }
    return text + "end\r\n";
  };
  struct Case {
    double size, offset;
    bool exact;  // decimals cannot hold it: too many, or beyond a line
  };
  const Case cases[] = {{1e-300, 0, true},  {1e-9, 0, false}, {1e-9, 1, false}, {1, 0, false},
                        {1e-3, 1e7, false}, {1e7, 0, false},  {1e300, 0, true}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.size) + " at " + std::to_string(c.offset);
    WriteFile(In("sized.asc"), asc(c.size, c.offset));
    const LoadedMesh original = LoadAscFile(In("sized.asc"));
    ASSERT_EQ(original.vertices.size(), 800u) << what;
    const RunResult run = ::Ascconv({In("sized.asc"), In("out.asc")});
    ASSERT_EQ(run.exitCode, 0) << what << run.err;
    const LoadedMesh out = LoadAscFile(In("out.asc"));
    ASSERT_EQ(out.vertices.size(), 800u) << what;
    std::vector<std::array<double, 3>> distinct = out.vertices;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 800) << what;
    if (c.exact) {
      EXPECT_EQ(out.vertices, original.vertices) << what;
    } else {
      for (size_t i = 0; i < 800; ++i) {
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(out.vertices[i][k], original.vertices[i][k], c.size * 1e-5) << what;
        }
      }
    }
  }
  // Through --scale: the positions are the read ones times the factor, to the bit.
  WriteFile(In("unit.asc"), asc(1, 0));
  const LoadedMesh one = LoadAscFile(In("unit.asc"));
  for (const double scale : {1e-300, 1e300}) {
    char factor[32];
    std::snprintf(factor, sizeof factor, "%.17g", scale);
    const RunResult run = ::Ascconv({In("unit.asc"), In("out.asc"), "--scale", factor});
    ASSERT_EQ(run.exitCode, 0) << scale << run.err;
    const LoadedMesh scaled = LoadAscFile(In("out.asc"));
    ASSERT_EQ(scaled.vertices.size(), 800u);
    for (size_t i = 0; i < 800; ++i) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(scaled.vertices[i][k], one.vertices[i][k] * scale) << scale << " vertex " << i;
      }
    }
  }
  // Six decimals where they hold the model.
  const RunResult plain = ::Ascconv({Model("cubo.asc"), In("cube.asc")});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NE(ReadFile(In("cube.asc")).find("X:-50.000000 "), std::string::npos);
}

// A gear 5 units across whose centre is `centre` on every axis: 12 teeth around a hub, 1 unit
// thick, as quads around and triangles on top and bottom from its two centres (or, with
// `polygonCaps`, its top and bottom each one polygon, which the reading triangulates); 4
// vertices a tooth on each side.
struct Gear {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::vector<int>> faces;  // counting from 0, anticlockwise seen from outside
};

constexpr int GearAround = 48;

Gear GearAt(double centre, bool polygonCaps = false) {
  Gear gear;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < GearAround; ++i) {
      const double turn = 2 * std::numbers::pi * i / GearAround,
                   radius = i / 2 % 2 == 0 ? 2.5 : 2.0;
      gear.vertices.push_back(
          {centre + radius * std::cos(turn), centre + radius * std::sin(turn), centre + side});
    }
  }
  if (polygonCaps) {
    std::vector<int> bottom, top;
    for (int i = 0; i < GearAround; ++i) {
      bottom.push_back(GearAround - 1 - i);
      top.push_back(GearAround + i);
    }
    gear.faces = {bottom, top};
  } else {
    gear.vertices.push_back({centre, centre, centre});
    gear.vertices.push_back({centre, centre, centre + 1});
  }
  for (int i = 0; i < GearAround; ++i) {
    const int j = (i + 1) % GearAround;
    gear.faces.push_back({i, j, GearAround + j, GearAround + i});
    if (polygonCaps) continue;
    gear.faces.push_back({2 * GearAround, j, i});
    gear.faces.push_back({2 * GearAround + 1, GearAround + i, GearAround + j});
  }
  return gear;
}

// The sum of the areas of the faces of `mesh` that lie flat at height `z`: the area of the polygon
// they are cut from where they cover it once.
double AreaAt(const LoadedMesh& mesh, double z) {
  double area = 0;
  for (const auto& f : mesh.faces) {
    const auto &a = mesh.vertices[f[0]], &b = mesh.vertices[f[1]], &c = mesh.vertices[f[2]];
    if (a[2] != z || b[2] != z || c[2] != z) continue;
    area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
  }
  return area;
}

// The gear in a text format, each coordinate to the bit.
std::string GearText(const Gear& gear, const std::string& format) {
  std::string text;
  char line[200];
  const auto point = [&](const char* before, const std::array<double, 3>& v) {
    std::snprintf(line, sizeof line, "%s%.17g %.17g %.17g\n", before, v[0], v[1], v[2]);
    text += line;
  };
  const auto polygons = [&](const char* before, bool counted, int first) {
    for (const auto& face : gear.faces) {
      text += before;
      if (counted) text += std::to_string(face.size()) + " ";
      for (const int v : face) text += std::to_string(v + first) + " ";
      text += "\n";
    }
  };
  const std::string vertices = std::to_string(gear.vertices.size());
  const std::string faces = std::to_string(gear.faces.size());
  if (format == "obj") {
    text = "o gear\n";
    for (const auto& v : gear.vertices) point("v ", v);
    polygons("f ", false, 1);
  } else if (format == "off") {
    text = "OFF\n" + vertices + " " + faces + " 0\n";
    for (const auto& v : gear.vertices) point("", v);
    polygons("", true, 0);
  } else if (format == "ply") {
    text = "ply\nformat ascii 1.0\nelement vertex " + vertices +
           "\nproperty double x\nproperty double y\nproperty double z\nelement face " + faces +
           "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& v : gear.vertices) point("", v);
    polygons("", true, 0);
  } else {  // an ASCII STL: the polygons as fans
    text = "solid gear\n";
    for (const auto& face : gear.faces) {
      for (size_t k = 1; k + 1 < face.size(); ++k) {
        text += "facet normal 0 0 0\nouter loop\n";
        for (const int v : {face[0], face[k], face[k + 1]}) point("vertex ", gear.vertices[v]);
        text += "endloop\nendfacet\n";
      }
    }
    text += "endsolid gear\n";
  }
  return text;
}

// The gear as a binary STL, which holds 32-bit floats.
std::string GearBinaryStl(const Gear& gear) {
  std::string stl(80, '\0');
  std::vector<std::array<float, 12>> facets;
  for (const auto& face : gear.faces) {
    for (size_t k = 1; k + 1 < face.size(); ++k) {
      std::array<float, 12> facet{};
      int at = 3;
      for (const int v : {face[0], face[k], face[k + 1]}) {
        for (int c = 0; c < 3; ++c) facet[at++] = static_cast<float>(gear.vertices[v][c]);
      }
      facets.push_back(facet);
    }
  }
  const auto count = static_cast<uint32_t>(facets.size());
  stl.append(reinterpret_cast<const char*>(&count), 4);
  for (const auto& facet : facets) {
    stl.append(reinterpret_cast<const char*>(facet.data()), sizeof facet);
    stl.append(2, '\0');
  }
  return stl;
}

// Each vertex of `mesh` is one of `expected`, within `within`, and no two are the same one.
void ExpectSameVertices(const LoadedMesh& mesh, const std::vector<std::array<double, 3>>& expected,
                        double within, const std::string& what) {
  ASSERT_EQ(mesh.vertices.size(), expected.size()) << what;
  std::vector<bool> found(expected.size(), false);
  for (const auto& v : mesh.vertices) {
    const auto near = std::find_if(expected.begin(), expected.end(), [&](const auto& e) {
      return std::fabs(e[0] - v[0]) <= within && std::fabs(e[1] - v[1]) <= within &&
             std::fabs(e[2] - v[2]) <= within;
    });
    ASSERT_NE(near, expected.end()) << what << ": " << v[0] << " " << v[1] << " " << v[2];
    EXPECT_FALSE(found[near - expected.begin()]) << what << ": two vertices at one place";
    found[near - expected.begin()] = true;
  }
}

// The text formats are read in double: the gear 10^7 from the origin keeps every vertex and its
// shape in each, with no line about precision, from a file or from standard input.
TEST_F(Ascconv, ReadsTheTextFormatsInDouble) {
  const Gear gear = GearAt(1e7);
  for (const std::string format : {"obj", "stl", "ply", "off"}) {
    WriteFile(In("gear." + format), GearText(gear, format));
    const RunResult run = ::Ascconv({In("gear." + format), In("gear.asc"), "--up", "z"});
    ASSERT_EQ(run.exitCode, 0) << format << run.err;
    EXPECT_EQ(run.err.find("precision"), std::string::npos) << format << run.err;
    const LoadedMesh mesh = LoadAscFile(In("gear.asc"));
    ExpectSameVertices(mesh, gear.vertices, 1e-6, format);
    EXPECT_EQ(mesh.faces.size(), 4 * GearAround + 0u) << format;
    EXPECT_TRUE(IsClosed(mesh)) << format;
  }
  // Its top and bottom as polygons, each cut into triangles that cover it once.
  const Gear capped = GearAt(1e7, true);
  double area = 0;
  for (int i = 0; i < GearAround; ++i) {
    const auto &a = capped.vertices[i], &b = capped.vertices[(i + 1) % GearAround];
    area += ((a[0] - 1e7) * (b[1] - 1e7) - (b[0] - 1e7) * (a[1] - 1e7)) / 2;
  }
  WriteFile(In("capped.obj"), GearText(capped, "obj"));
  const RunResult run = ::Ascconv({In("capped.obj"), In("capped.asc"), "--up", "z"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const LoadedMesh mesh = LoadAscFile(In("capped.asc"));
  ExpectSameVertices(mesh, capped.vertices, 1e-6, "capped");
  EXPECT_EQ(mesh.faces.size(), 4 * GearAround - 4u);
  EXPECT_NEAR(AreaAt(mesh, 1e7), area, area * 1e-5);
  EXPECT_NEAR(AreaAt(mesh, 1e7 + 1), area, area * 1e-5);
  // From standard input too, its format told by its bytes.
  const RunResult piped = ::Ascconv({"-", In("piped.asc"), "--up", "z"}, {}, GearText(gear, "ply"));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.err.find("precision"), std::string::npos) << piped.err;
  ExpectSameVertices(LoadAscFile(In("piped.asc")), gear.vertices, 1e-6, "piped");
}

// The same through a text format, read in double: the .asc holds the coordinates of the OBJ to
// the bit where decimals cannot, and to six digits of the size where they can.
TEST_F(Ascconv, KeepsEveryVertexOfATextModelAtAnySize) {
  const std::vector<std::array<double, 3>> unit = SpherePoints();
  struct Case {
    double size, offset;
    bool exact;
  };
  const Case cases[] = {{1e-300, 0, true},  {1e-150, 0, true}, {1e-9, 1, false},
                        {1e-3, 1e7, false}, {1e150, 0, true},  {1e300, 0, true}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.size) + " at " + std::to_string(c.offset);
    std::vector<std::array<double, 3>> sized;
    std::string obj;
    char line[160];
    for (const auto& u : unit) {
      sized.push_back({u[0] * c.size + c.offset, u[1] * c.size, u[2] * c.size});
      std::snprintf(line, sizeof line, "v %.17g %.17g %.17g\n", sized.back()[0], sized.back()[1],
                    sized.back()[2]);
      obj += line;
    }
    for (int f = 1; f <= 798; ++f) {
      obj += "f " + std::to_string(f) + " " + std::to_string(f + 1) + " " + std::to_string(f + 2) +
             "\n";
    }
    WriteFile(In("sized.obj"), obj);
    const RunResult run = ::Ascconv({In("sized.obj"), In("out.asc"), "--up", "z"});
    ASSERT_EQ(run.exitCode, 0) << what << run.err;
    const LoadedMesh out = LoadAscFile(In("out.asc"));
    ASSERT_EQ(out.vertices.size(), 800u) << what;
    if (c.exact) {
      EXPECT_EQ(out.vertices, sized) << what;
    } else {
      ExpectSameVertices(out, sized, c.size * 1e-5, what);
    }
  }
}

// assimp reads the binary formats in single precision: the same gear in a binary STL gets a
// line saying that its detail is lost there, and near the origin none.
TEST_F(Ascconv, SaysWhereSinglePrecisionLosesDetail) {
  struct Case {
    double offset;
    bool lost;
  };
  for (const Case c : {Case{0, false}, Case{1e3, false}, Case{1e7, true}}) {
    const Gear gear = GearAt(c.offset);
    WriteFile(In("far.stl"), GearBinaryStl(gear));
    const RunResult run = ::Ascconv({In("far.stl"), In("far.asc"), "--up", "z"});
    ASSERT_EQ(run.exitCode, 0) << c.offset << run.err;
    EXPECT_EQ(
        run.err.find(": assimp reads coordinates in single precision, which ") != std::string::npos,
        c.lost)
        << c.offset << run.err;
    if (!c.lost) ExpectSameVertices(LoadAscFile(In("far.asc")), gear.vertices, 1e-3, "near");
  }
}

// -o DIRECTORY: each model into the directory under its own name, one line each; exit 1 when
// one failed, the others written all the same.
TEST_F(Ascconv, ConvertsSeveralModelsIntoADirectory) {
  fs::create_directory(In("out"));
  WriteFile(In("cube.obj"), CubeObj());
  WriteFile(In("broken.obj"), "this is not a model, it only has words in it\n");
  const RunResult run =
      ::Ascconv({"-o", In("out"), In("cube.obj"), In("broken.obj"), Model("toro.asc")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "ascconv: wrote " + In("out") + "/cube.asc: 1 object, 8 vertices, 12 faces\n" +
                         "ascconv: " + In("broken.obj") + ": holds no triangles\n" +
                         "ascconv: wrote " + In("out") +
                         "/toro.asc: 1 object, 435 vertices, 870 faces\n");
  EXPECT_EQ(Entries(In("out")), (std::vector<std::string>{"cube.asc", "toro.asc"}));

  // Only the models that would be written to one output are refused; the others are converted.
  fs::create_directory(In("other"));
  WriteFile(In("other/cube.obj"), CubeObj());
  fs::remove_all(In("out"));
  fs::create_directory(In("out"));
  const RunResult clash = ::Ascconv(
      {"-o", In("out"), In("cube.obj"), Model("cubo.asc"), In("other/cube.obj"), In("cube.obj")});
  EXPECT_EQ(clash.exitCode, 1);
  const std::string refusal =
      ": not converted: the models given 1, 3 and 4 would all be written to " + In("out") +
      "/cube.asc\n";
  EXPECT_EQ(clash.err, "ascconv: " + In("cube.obj") + refusal + "ascconv: wrote " + In("out") +
                           "/cubo.asc: 1 object, 8 vertices, 12 faces\n" + "ascconv: " +
                           In("other/cube.obj") + refusal + "ascconv: " + In("cube.obj") + refusal);
  EXPECT_EQ(Entries(In("out")), std::vector<std::string>{"cubo.asc"});
}

// What each conversion says, single or one of -o's, as -q and -v ask: warnings (here the
// lines the programs cannot show, and an object hidden inside another) in a batch too.
TEST_F(Ascconv, SaysWarningsAlwaysAndTheRestAsAsked) {
  // A cube inside another, and one line: fitted to 12 faces, the inner cube goes.
  std::string obj = CubeObj();
  obj += "o inner\n";
  for (int i = 0; i < 8; ++i) {
    obj += "v " + std::to_string(0.4 + 0.2 * (i & 1)) + " " + std::to_string(0.4 + 0.1 * (i & 2)) +
           " " + std::to_string(0.4 + 0.05 * (i & 4)) + "\n";
  }
  for (const char* f : {"10 14 16", "16 12 10", "11 13 17", "17 15 11", "10 11 15", "15 14 10",
                        "12 16 17", "17 13 12", "10 12 13", "13 11 10", "14 15 17", "17 16 14"}) {
    obj += std::string("f ") + f + "\n";
  }
  obj += "l 1 2\n";
  WriteFile(In("nested.obj"), obj);
  fs::create_directory(In("out"));
  const std::string dropped = "ascconv: " + In("nested.obj") + ": 1 line dropped";
  const std::string read = "ascconv: " + In("nested.obj") + ": 2 objects, 16 vertices";
  const std::string hidden =
      "ascconv: " + In("nested.obj") + ": 1 object hidden from every side left out: inner\n";
  const std::string fitted = "ascconv: simplified for polivista from 24 to 12 faces";
  struct Case {
    std::vector<std::string> options;
    bool warnings, details, written;
  };
  const Case cases[] = {
      {{}, true, true, true},
      {{"-q"}, false, false, false},
      {{"-v"}, true, true, true},
      {{"-o", In("out")}, true, false, true},
      {{"-o", In("out"), "-v"}, true, true, true},
      {{"-o", In("out"), "--quiet"}, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--max-faces", "12", In("nested.obj")});
    if (c.options.empty() || c.options[0] != "-o") args.push_back(In("nested.asc"));
    const RunResult run = ::Ascconv(args);
    const std::string what = ::testing::PrintToString(c.options);
    ASSERT_EQ(run.exitCode, 0) << what << run.err;
    EXPECT_EQ(run.err.find(dropped) != std::string::npos, c.warnings) << what << run.err;
    EXPECT_EQ(run.err.find(hidden) != std::string::npos, c.warnings) << what << run.err;
    EXPECT_EQ(run.err.find(read) != std::string::npos, c.details) << what << run.err;
    EXPECT_EQ(run.err.find(fitted) != std::string::npos, c.details) << what << run.err;
    EXPECT_EQ(run.err.find("ascconv: wrote ") != std::string::npos, c.written) << what << run.err;
  }
}

// A glTF extension that assimp does not read is named, in a .gltf and a .glb alike; one that
// adds only what the conversion does not keep (a material) is not.
TEST_F(Ascconv, NamesTheGltfExtensionsThatAreNotRead) {
  // The triangle (0,0,0), (1,0,0), (0,1,0), in a data URI or, with `binary`, in the chunk after
  // the JSON of a .glb.
  const auto gltf = [](const std::string& extensions, bool binary) {
    const std::string uri = binary ? ""
                                   : R"("uri":"data:application/octet-stream;base64,)"
                                     R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA",)";
    return R"({"asset":{"version":"2.0"},"extensionsUsed":[)" + extensions +
           R"(],"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[{)"
           R"("bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],)"
           R"("max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{)" +
           uri + R"("byteLength":36}]})";
  };
  const auto glb = [](std::string json) {
    while (json.size() % 4 != 0) json += ' ';
    const auto word = [](uint32_t value) {
      return std::string(reinterpret_cast<const char*>(&value), 4);
    };
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::string bin(reinterpret_cast<const char*>(corners), sizeof corners);
    return "glTF" + word(2) + word(static_cast<uint32_t>(28 + json.size() + bin.size())) +
           word(static_cast<uint32_t>(json.size())) + "JSON" + json +
           word(static_cast<uint32_t>(bin.size())) + "BIN" + std::string(1, '\0') + bin;
  };
  struct Case {
    std::string extensions;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {R"("EXT_mesh_gpu_instancing")", {"EXT_mesh_gpu_instancing"}},
      {R"("KHR_materials_unlit", "EXT_meshopt_compression", "ACME_wings")",
       {"EXT_meshopt_compression", "ACME_wings"}},
      {R"("KHR_materials_unlit", "KHR_texture_transform")", {}},
  };
  for (const Case& c : cases) {
    WriteFile(In("model.gltf"), gltf(c.extensions, false));
    WriteFile(In("model.glb"), glb(gltf(c.extensions, true)));
    for (const char* model : {"model.gltf", "model.glb"}) {
      const RunResult run = ::Ascconv({In(model), In("out.asc")});
      ASSERT_EQ(run.exitCode, 0) << model << run.err;
      size_t lines = 0;
      for (size_t at = run.err.find("uses the glTF extension"); at != std::string::npos;
           at = run.err.find("uses the glTF extension", at + 1)) {
        ++lines;
      }
      EXPECT_EQ(lines, c.named.size()) << model << run.err;
      for (const std::string& name : c.named) {
        EXPECT_NE(run.err.find(In(model) + ": uses the glTF extension " + name +
                               ", which assimp does not read: what it adds is missing"),
                  std::string::npos)
            << model << run.err;
      }
    }
  }
}

// "-" reads the model from standard input, its format told by its bytes.
TEST_F(Ascconv, ReadsAModelFromStandardInput) {
  const RunResult run = ::Ascconv({"-", In("cube.asc")}, {}, CubeObj());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("ascconv: -: 1 object, 8 vertices, 12 faces"), std::string::npos)
      << run.err;
  EXPECT_EQ(LoadAscFile(In("cube.asc")).faces.size(), 12u);
  // It may name no file: it has no folder.
  WriteFile(In("a.mtl"), "newmtl a\nKd 1 0 0\n");
  const RunResult named =
      ::Ascconv({"-", In("named.asc")}, {}, "mtllib " + In("a.mtl") + "\n" + CubeObj());
  ASSERT_EQ(named.exitCode, 0) << named.err;
  EXPECT_NE(named.err.find("a.mtl, not a regular file inside the folder"), std::string::npos)
      << named.err;
  const RunResult empty = ::Ascconv({"-", In("empty.asc")});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "ascconv: -: is empty\n");
}

// An .asc on standard input, told by its Tri-mesh lines, is read by the programs' loader, into
// .asc or any other format; anything else goes into .asc only. -o has no name for standard
// input: that one conversion is refused, the others done.
TEST_F(Ascconv, ReadsAnAscFromStandardInputAndNeverNamesItInADirectory) {
  const std::string torus = ReadFile(Model("toro.asc"));
  for (const char* out : {"toro.obj", "toro.asc", "toro.glb"}) {
    const RunResult run = ::Ascconv({"-", In(out)}, {}, torus);
    ASSERT_EQ(run.exitCode, 0) << out << run.err;
    EXPECT_NE(run.err.find("ascconv: -: 1 object, 435 vertices, 870 faces\n"), std::string::npos)
        << out << run.err;
  }
  EXPECT_EQ(LoadAscFile(In("toro.asc")).vertices, LoadAscFile(Model("toro.asc")).vertices);
  const std::string obj = ReadFile(In("toro.obj"));
  size_t faces = 0;
  for (size_t at = obj.find("\nf "); at != std::string::npos; at = obj.find("\nf ", at + 1)) {
    ++faces;
  }
  EXPECT_EQ(faces, 870u);
  const RunResult truncated = ::Ascconv({"-", In("cut.obj")}, {}, torus.substr(0, 3000));
  EXPECT_EQ(truncated.exitCode, 1);
  EXPECT_EQ(
      truncated.err,
      "ascconv: -: is truncated: it declares 435 vertices and 870 faces, and holds 50 and 0\n");
  const RunResult notAsc = ::Ascconv({"-", In("cube.obj")}, {}, CubeObj());
  EXPECT_EQ(notAsc.exitCode, 1);
  EXPECT_EQ(notAsc.err,
            "ascconv: -: holds no .asc (no Tri-mesh line), and only an .asc is converted into "
            "other formats than .asc\n");

  fs::create_directory(In("out"));
  WriteFile(In("-.obj"), CubeObj());
  const RunResult batch = ::Ascconv({"-o", In("out"), "-", In("-.obj")}, {}, torus);
  EXPECT_EQ(batch.exitCode, 1);
  EXPECT_EQ(batch.err,
            "ascconv: -: not converted: standard input has no name to write it under in " +
                In("out") + " (convert it alone: ascconv - OUT.asc)\nascconv: wrote " + In("out") +
                "/-.asc: 1 object, 8 vertices, 12 faces\n");
  EXPECT_EQ(Entries(In("out")), std::vector<std::string>{"-.asc"});
}

// After -- every argument is a file, even one whose name begins with -.
TEST_F(Ascconv, TakesFilesNamedLikeOptionsAfterTwoDashes) {
  WriteFile(In("-cube.obj"), CubeObj());
  const RunResult refused = ::Ascconv({"-cube.obj", "-cube.asc"}, scratch_.Path());
  EXPECT_EQ(refused.exitCode, 2);
  const RunResult run = ::Ascconv({"--", "-cube.obj", "-cube.asc"}, scratch_.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LoadAscFile(In("-cube.asc")).faces.size(), 12u);
}

// A face seen from behind is drawn from both sides where the capacity leaves room, and a line
// says how many are not; faces of pieces that cannot run one way round are counted in it.
TEST_F(Ascconv, DrawsWhatIsSeenFromBehindFromBothSidesAsFarAsItFits) {
  // A cube with a fin on one edge: that edge has three faces, and the fin is seen from both
  // sides.
  WriteFile(In("fin.obj"), CubeObj() + "v 0 3 3\nf 7 8 10\n");
  const RunResult run = ::Ascconv({In("fin.obj"), In("fin.asc")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find(": 1 face seen from behind drawn from both sides\n"), std::string::npos)
      << run.err;
  const LoadedMesh both = LoadAscFile(In("fin.asc"));
  ASSERT_EQ(both.faces.size(), 14u);
  // The last face is the fin's back: its corners, the other way round.
  const auto& fin = both.faces[12];
  const auto& back = both.faces[13];
  EXPECT_EQ(back[0], fin[0]);
  EXPECT_EQ(back[1], fin[2]);
  EXPECT_EQ(back[2], fin[1]);
  EXPECT_EQ(run.err.find("one side only"), std::string::npos) << run.err;

  const RunResult full = ::Ascconv({In("fin.obj"), In("full.asc"), "--max-faces", "13"});
  ASSERT_EQ(full.exitCode, 0) << full.err;
  EXPECT_NE(full.err.find("ascconv: " + In("fin.obj") +
                          ": 1 face seen from behind drawn from one side only: polivista's 13 "
                          "faces are used up (13 faces are in pieces that cannot run one way "
                          "round: an edge of more than two faces, or a twist)\n"),
            std::string::npos)
      << full.err;
  EXPECT_EQ(LoadAscFile(In("full.asc")).faces.size(), 13u);

  // A closed cube is seen from outside only: nothing added.
  WriteFile(In("cube.obj"), CubeObj());
  const RunResult closed = ::Ascconv({In("cube.obj"), In("cube.asc")});
  ASSERT_EQ(closed.exitCode, 0) << closed.err;
  EXPECT_EQ(closed.err.find("from both sides"), std::string::npos) << closed.err;
  EXPECT_EQ(LoadAscFile(In("cube.asc")).faces.size(), 12u);
}

TEST_F(Ascconv, WritesNothingIntoAReadOnlyDirectory) {
  // Permissions do not bind root: there the read-only place is /sys.
  std::string dir = "/sys";
  if (geteuid() != 0) {
    dir = In("locked");
    fs::create_directory(dir);
    chmod(dir.c_str(), 0555);
  }
  const RunResult run = ::Ascconv({Model("cubo.asc"), dir + "/out.asc"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find(": cannot write in " + dir + ": "), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir + "/out.asc"));
}

TEST_F(Ascconv, ReplacesTheOutputWholeOrWritesItToStandardOutput) {
  WriteFile(In("cube.obj"), CubeObj());
  WriteFile(In("cube.asc"), "an older conversion");
  const RunResult toFile = ::Ascconv({In("cube.obj"), In("cube.asc")});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_NE(toFile.err.find("wrote " + In("cube.asc") + ": 1 object, 8 vertices, 12 faces\n"),
            std::string::npos)
      << toFile.err;
  EXPECT_EQ(Entries(scratch_.Path()), (std::vector<std::string>{"cube.asc", "cube.obj"}));

  const RunResult toOutput = ::Ascconv({In("cube.obj"), "-"});
  ASSERT_EQ(toOutput.exitCode, 0) << toOutput.err;
  EXPECT_EQ(toOutput.out, ReadFile(In("cube.asc")));
  EXPECT_TRUE(
      toOutput.out.starts_with("Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n\r\n"
                               "Named object: \"cube\"\r\nTri-mesh, Vertices: 8     "
                               "Faces: 12\r\n"));
  EXPECT_EQ(Entries(scratch_.Path()), (std::vector<std::string>{"cube.asc", "cube.obj"}));

  // glTF comes as a .gltf with its .bin beside it, which it names.
  const RunResult gltf = ::Ascconv({Model("toro.asc"), In("toro.gltf")});
  ASSERT_EQ(gltf.exitCode, 0) << gltf.err;
  EXPECT_NE(ReadFile(In("toro.gltf")).find("\"uri\": \"toro.bin\""), std::string::npos);
  EXPECT_EQ(Entries(scratch_.Path()),
            (std::vector<std::string>{"cube.asc", "cube.obj", "toro.bin", "toro.gltf"}));
}

// A .gltf's .bin replaces only the .bin of the .gltf it replaces, or any with --force; its URI
// is percent-encoded, and decoded when ascconv reads the .gltf.
TEST_F(Ascconv, WritesAGltfsBufferOnlyWhereNoOtherFileIs) {
  const std::string gltf = In("a b#?%.gltf"), bin = In("a b#?%.bin");
  WriteFile(bin, "someone else's");
  const RunResult refused = ::Ascconv({Model("toro.asc"), gltf});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(LastLine(refused.err), "ascconv: " + bin + ": would be replaced by the buffer of " +
                                       gltf +
                                       ", and is not its own: not written (--force "
                                       "replaces it)\n");
  EXPECT_EQ(ReadFile(bin), "someone else's");
  EXPECT_FALSE(fs::exists(gltf));

  const RunResult forced = ::Ascconv({Model("toro.asc"), gltf, "--force"});
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_NE(ReadFile(gltf).find("\"uri\": \"a%20b%23%3F%25.bin\""), std::string::npos);
  EXPECT_NE(ReadFile(bin), "someone else's");
  // Its own .bin, from the conversion before: replaced with it.
  const RunResult again = ::Ascconv({Model("nudo.asc"), gltf});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Entries(scratch_.Path()), (std::vector<std::string>{"a b#?%.bin", "a b#?%.gltf"}));
  // And read back, its buffer found as its URI names it.
  const RunResult back = ::Ascconv({gltf, In("back.asc")});
  ASSERT_EQ(back.exitCode, 0) << back.err;
  const std::string wrote = LastLine(again.err);
  EXPECT_EQ(back.err.substr(0, back.err.find('\n') + 1),
            "ascconv: " + gltf + wrote.substr(wrote.rfind(": ")))
      << wrote;
}

// Each block of an .asc stays an object of its own, with its name, into every format.
TEST_F(Ascconv, KeepsTheObjectsOfAnAsc) {
  ASSERT_EQ(::Ascconv({Model("dos-bloques.asc"), In("same.asc")}).exitCode, 0);
  const std::string same = ReadFile(In("same.asc"));
  EXPECT_NE(same.find("Named object: \"Cubo\"\r\nTri-mesh, Vertices: 8     Faces: 12"),
            std::string::npos);
  EXPECT_NE(same.find("Named object: \"Piramide\"\r\nTri-mesh, Vertices: 5     Faces: 6"),
            std::string::npos);
  ASSERT_EQ(::Ascconv({Model("dos-bloques.asc"), In("two.obj")}).exitCode, 0);
  const std::string obj = ReadFile(In("two.obj"));
  EXPECT_LT(obj.find("o Cubo\n"), obj.find("o Piramide\n"));
  EXPECT_EQ(obj.find("\nvn "), std::string::npos);
  const RunResult back = ::Ascconv({In("two.obj"), In("back.asc")});
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_NE(back.err.find(": 2 objects, 13 vertices, 18 faces"), std::string::npos) << back.err;
}

TEST_F(Ascconv, TurnsYUpModelsToStandOnZAndKeepsZUpOnes) {
  WriteFile(In("tower.obj"), CubeObj(false, true));
  struct Case {
    std::string input;
    std::vector<std::string> options;
    int upAxis;  // the axis along which the tower's apex lies, at +5
  };
  const Case cases[] = {
      {In("tower.obj"), {}, 2},             // OBJ is Y-up: turned to Z-up
      {In("tower.obj"), {"--up", "z"}, 1},  // taken at its word: kept
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.input, In("tower.asc")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = ::Ascconv(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Box box = BoundsOf(LoadAscFile(In("tower.asc")));
    EXPECT_EQ(box.high[c.upAxis], 5) << c.upAxis;
    EXPECT_EQ(box.low[c.upAxis], 0) << c.upAxis;
    // Into STL, whose convention is Z-up, and back: the same coordinates.
    ASSERT_EQ(::Ascconv({In("tower.asc"), In("tower.stl")}).exitCode, 0);
    ASSERT_EQ(::Ascconv({In("tower.stl"), In("again.asc")}).exitCode, 0);
    const Box again = BoundsOf(LoadAscFile(In("again.asc")));
    EXPECT_EQ(again.high, box.high);
    EXPECT_EQ(again.low, box.low);
  }
}

// The vertices a .3ds file holds, from its chunks: main (4D4Dh), editor (3D3Dh), object
// (4000h, a name and then chunks), triangle mesh (4100h), vertex list (4110h: a count and x, y, z
// as 32-bit floats).
std::vector<std::array<double, 3>> VerticesOf3ds(const std::string& bytes) {
  std::vector<std::array<double, 3>> vertices;
  const auto walk = [&](auto& self, size_t at, size_t end) -> void {
    while (at + 6 <= end) {
      uint16_t id = 0;
      uint32_t length = 0;
      std::memcpy(&id, bytes.data() + at, 2);
      std::memcpy(&length, bytes.data() + at + 2, 4);
      if (length < 6 || length > end - at) return;
      const size_t body = at + 6, stop = at + length;
      if (id == 0x4D4D || id == 0x3D3D || id == 0x4100) self(self, body, stop);
      if (id == 0x4000) self(self, bytes.find('\0', body) + 1, stop);
      if (id == 0x4110) {
        uint16_t count = 0;
        std::memcpy(&count, bytes.data() + body, 2);
        for (size_t i = 0; i < count; ++i) {
          float p[3];
          std::memcpy(p, bytes.data() + body + 2 + 12 * i, 12);
          vertices.push_back({p[0], p[1], p[2]});
        }
      }
      at = stop;
    }
  };
  walk(walk, 0, bytes.size());
  return vertices;
}

// assimp turns a .3ds to its own Y-up; the .asc has the file's own Z-up coordinates back.
TEST_F(Ascconv, KeepsA3dsFileItsOwnCoordinates) {
  for (const char* name : {"fels.3ds", "test1.3ds"}) {
    const std::string file = std::string(ASSIMP_MODELS_DIR) + "/3DS/" + name;
    const RunResult run = ::Ascconv({file, In("model.asc")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::array<double, 3>> own = VerticesOf3ds(ReadFile(file));
    ASSERT_FALSE(own.empty()) << name;
    const LoadedMesh mesh = LoadAscFile(In("model.asc"));
    for (const auto& v : mesh.vertices) {
      EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const auto& o) {
        return std::hypot(o[0] - v[0], o[1] - v[1], o[2] - v[2]) < 1e-5;
      })) << name;
    }
    LoadedMesh asRead;
    asRead.vertices = own;
    const Box box = BoundsOf(mesh), expected = BoundsOf(asRead);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(box.low[k], expected.low[k], 1e-5) << name << " axis " << k;
      EXPECT_NEAR(box.high[k], expected.high[k], 1e-5) << name << " axis " << k;
    }
  }
}

// An inside-out cube comes out wound as the bundled cube is: the programs show the same first
// frame of it.
TEST_F(Ascconv, WindsFacesAsTheBundledModels) {
  ASSERT_EQ(::Ascconv({Model("cubo.asc"), In("cubo.obj")}).exitCode, 0);
  std::string obj = ReadFile(In("cubo.obj"));
  // Reverse every face of the exported cube: "f a b c" becomes "f c b a".
  std::istringstream lines(obj);
  std::string turned, line;
  while (std::getline(lines, line)) {
    if (line.starts_with("f ")) {
      std::istringstream corners(line.substr(2));
      std::vector<std::string> c((std::istream_iterator<std::string>(corners)),
                                 std::istream_iterator<std::string>());
      std::reverse(c.begin(), c.end());
      line = "f";
      for (const std::string& corner : c) line += " " + corner;
    }
    turned += line + "\n";
  }
  WriteFile(In("inside-out.obj"), turned);
  const RunResult run = ::Ascconv({In("inside-out.obj"), In("cube.asc")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("12 faces turned outward"), std::string::npos) << run.err;
  EXPECT_GT(SignedVolume(LoadAscFile(In("cube.asc"))), 0);
  for (const char* program : Programs) {
    const Shown bundled = ShowInProgram(program, Model("cubo.asc"), 1);
    const Shown converted = ShowInProgram(program, In("cube.asc"), 1);
    ASSERT_EQ(converted.frames.size(), 1u) << program;
    ASSERT_EQ(bundled.frames.size(), 1u) << program;
    EXPECT_EQ(converted.frames[0].pixels, bundled.frames[0].pixels) << program;
  }
}

// Printed six decimals, held by the formats in 32-bit floats: a coordinate comes back within
// the float's precision.
bool SamePoint(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(a[k] - b[k]) > 1.2e-7 * std::fabs(a[k]) + 1e-6) return false;
  }
  return true;
}

// The faces come back in order, each with its corners as printed and in the same order, or,
// `turned` of them, turned over (first corner kept, the other two swapped) by the way in's
// winding; every vertex a face uses comes back once in each of the `objects` (welding joins
// copies at one position, and a vertex no face uses is dropped).
void ExpectSameFaces(const LoadedMesh& original, const LoadedMesh& back, const std::string& what,
                     size_t turned, size_t objects) {
  ASSERT_EQ(back.faces.size(), original.faces.size()) << what;
  size_t turnedBack = 0;
  for (size_t f = 0; f < original.faces.size(); ++f) {
    const auto corner = [&](int k) { return original.vertices[original.faces[f][k]]; };
    const auto backCorner = [&](int k) { return back.vertices[back.faces[f][k]]; };
    const bool same = SamePoint(corner(0), backCorner(0)) && SamePoint(corner(1), backCorner(1)) &&
                      SamePoint(corner(2), backCorner(2));
    const bool over = SamePoint(corner(0), backCorner(0)) && SamePoint(corner(1), backCorner(2)) &&
                      SamePoint(corner(2), backCorner(1));
    ASSERT_TRUE(same || over) << what << ": face " << f;
    turnedBack += same ? 0 : 1;
  }
  EXPECT_EQ(turnedBack, turned) << what;
  std::vector<std::array<double, 3>> used;
  std::vector<int> usedNumbers;
  for (const auto& f : original.faces) {
    for (const int i : f) {
      used.push_back(original.vertices[i]);
      usedNumbers.push_back(i);
    }
  }
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  std::sort(usedNumbers.begin(), usedNumbers.end());
  usedNumbers.erase(std::unique(usedNumbers.begin(), usedNumbers.end()), usedNumbers.end());
  if (objects == 1) {
    EXPECT_EQ(back.vertices.size(), used.size()) << what;
  } else {
    // Each object is welded on its own: a position that two objects share comes back in both.
    EXPECT_GE(back.vertices.size(), used.size()) << what;
    EXPECT_LE(back.vertices.size(), usedNumbers.size()) << what;
  }
}

// The objects of an .asc: its Named object lines.
size_t Objects(const std::string& asc) {
  size_t count = 0;
  for (size_t at = asc.find("Named object:"); at != std::string::npos;
       at = asc.find("Named object:", at + 1)) {
    ++count;
  }
  return std::max<size_t>(count, 1);
}

// The faces that the reading's report says it turned outward.
size_t TurnedOutward(const std::string& report) {
  const size_t end = report.find(" faces turned outward");
  if (end == std::string::npos)
    return report.find(" face turned outward") == std::string::npos ? 0 : 1;
  const size_t start = report.rfind(' ', end - 1) + 1;
  return std::stoul(report.substr(start, end - start));
}

// Every vertex of the simplified model is one of the original's, or one moved outward by less
// than a hundredth of the model's size (to give back the volume simplifying took), within the
// capacity.
void ExpectFittedFrom(const LoadedMesh& original, const LoadedMesh& back, const std::string& what) {
  EXPECT_LE(back.vertices.size(), 870u) << what;
  EXPECT_LE(back.faces.size(), 870u) << what;
  std::array<double, 3> low = original.vertices.at(0), high = low;
  for (const auto& o : original.vertices) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], o[k]);
      high[k] = std::max(high[k], o[k]);
    }
  }
  const double near = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 100;
  for (const auto& v : back.vertices) {
    EXPECT_TRUE(std::any_of(original.vertices.begin(), original.vertices.end(), [&](const auto& o) {
      return std::hypot(o[0] - v[0], o[1] - v[1], o[2] - v[2]) <= near;
    })) << what;
  }
}

// The .asc files of the directory, in order.
std::vector<std::string> AscFilesIn(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".asc") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(Ascconv, RoundTripsTheBundledModelsAndTheFixtures) {
  const std::vector<std::string> models = AscFilesIn(MODELS_DIR);
  const std::vector<std::string> fixtures = AscFilesIn(TEST_DATA_DIR);
  ASSERT_EQ(models.size(), 5u);
  ASSERT_EQ(fixtures.size(), 7u);
  ExpectRoundTrips(models);
  ExpectRoundTrips(fixtures);
}

TEST_F(Ascconv, RoundTripsTheCorpus) {
  if (const std::string missing = CorpusMissing(ASC_CORPUS_DIR); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const std::vector<std::string> files = AscFilesIn(ASC_CORPUS_DIR);
  ASSERT_EQ(files.size(), 11u);
  ExpectRoundTrips(files);
}

// Each file to .asc and through every format and back: a file that fits comes back with the
// same faces, a larger one fitted from its own vertices.
void Ascconv::ExpectRoundTrips(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const LoadedMesh original = LoadAscFile(file);
    const bool fits = original.vertices.size() <= 870 && original.faces.size() <= 870;
    // .asc to .asc: every vertex, used or not, and every face exactly as the loader read them.
    ASSERT_EQ(::Ascconv({file, In("same.asc")}).exitCode, 0) << file;
    const LoadedMesh same = LoadAscFile(In("same.asc"));
    if (fits) {
      EXPECT_EQ(same.vertices, original.vertices) << file;
      EXPECT_EQ(same.faces, original.faces) << file;
    } else {
      ExpectFittedFrom(original, same, file);
    }
    for (const char* format : {"obj", "stl", "ply", "gltf", "glb"}) {
      const std::string there = In(std::string("there.") + format);
      const std::string what = file + " through " + format;
      ASSERT_EQ(::Ascconv({file, there}).exitCode, 0) << what;
      const RunResult back = ::Ascconv({there, In("back.asc"), "--one-sided"});
      ASSERT_EQ(back.exitCode, 0) << what << ": " << back.err;
      if (fits) {
        ExpectSameFaces(original, LoadAscFile(In("back.asc")), what, TurnedOutward(back.err),
                        Objects(ReadFile(file)));
      } else {
        ExpectFittedFrom(original, LoadAscFile(In("back.asc")), what);
      }
    }
  }
}

// The corners of a binary STL: an 80-byte header, a count, and 50 bytes a triangle (a normal,
// three corners of three floats, two spare bytes).
Box BoundsOfStl(const std::string& bytes) {
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  LoadedMesh corners;
  for (size_t t = 0; t < count; ++t) {
    float p[9];
    std::memcpy(p, bytes.data() + 84 + 50 * t + 12, sizeof p);
    for (int k = 0; k < 9; k += 3) corners.vertices.push_back({p[k], p[k + 1], p[k + 2]});
  }
  return BoundsOf(corners);
}

// The large model: a bumpy sphere of 200 000 triangles, written once for the whole run.
class LargeModel : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDirectory("ascconv-large");
    ASSERT_TRUE(WriteBumpySphereStl(Path(), 251, 400));
  }
  static void TearDownTestSuite() { delete scratch_; }
  static std::string Path() { return scratch_->Path() + "/bumpy.stl"; }
  static std::string Out(const std::string& name) { return scratch_->Path() + "/" + name; }

 private:
  static ScratchDirectory* scratch_;
};

ScratchDirectory* LargeModel::scratch_ = nullptr;

TEST_F(LargeModel, LandsWithinCapacityCloseToItsSurface) {
  struct Case {
    std::vector<std::string> options;
    size_t maxVertices, maxFaces;
  };
  const Case cases[] = {
      {{}, 870, 870},
      {{"--for", "dudidaz"}, 920, 920},
      {{"--max-vertices", "100", "--max-faces", "300"}, 100, 300},
  };
  const double pi = std::numbers::pi;
  const Box whole = BoundsOfStl(ReadFile(Path()));
  for (const Case& c : cases) {
    std::vector<std::string> args = {Path(), Out("bumpy.asc")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = ::Ascconv(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("1 object, 100002 vertices, 200000 faces (welded from 600000)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("from 200000 to "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("relative error "), std::string::npos) << run.err;
    const LoadedMesh mesh = LoadAscFile(Out("bumpy.asc"));
    EXPECT_LE(mesh.vertices.size(), c.maxVertices);
    EXPECT_LE(mesh.faces.size(), c.maxFaces);
    // Nearly all of the budget is used: a closed surface of V vertices has 2 V - 4 faces.
    EXPECT_GT(mesh.faces.size(), std::min(c.maxFaces, 2 * c.maxVertices - 4) * 9 / 10);
    const Box box = BoundsOf(mesh);
    const double diagonal = whole.Diagonal();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(box.low[k], whole.low[k], 0.01 * diagonal) << k;
      EXPECT_NEAR(box.high[k], whole.high[k], 0.01 * diagonal) << k;
    }
    // A vertex's distance from the surface is at most its distance from the surface's point in
    // the same direction.
    for (const auto& v : mesh.vertices) {
      const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      const double polar = std::acos(v[2] / r);
      double azimuth = std::atan2(v[1], v[0]);
      if (azimuth < 0) azimuth += 2 * pi;
      EXPECT_LE(std::fabs(r - BumpyRadius(polar, azimuth)), 0.02 * diagonal);
    }
    EXPECT_GT(SignedVolume(mesh), 0);
    for (const char* program : Programs) {
      const Shown shown = ShowInProgram(program, Out("bumpy.asc"), 1);
      EXPECT_EQ(shown.run.exitCode, 0) << program;
      ASSERT_EQ(shown.frames.size(), 1u) << program;
      EXPECT_FALSE(IsBlank(shown.frames[0])) << program;
    }
  }
}

TEST_F(LargeModel, ReadingEndsAtItsTimeOrMemoryLimit) {
  struct Case {
    std::vector<std::string> options;
    const char* says;
  };
  const Case cases[] = {
      {{"--time-limit", "0.001"}, "reading it took longer than 0.001 s (see --time-limit)"},
      {{"--memory-limit", "16"}, "reading it needs more than 16 MB of memory (see --memory-limit)"},
  };
  for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator needs room of its own, and ends the child when the limit
    // leaves it none: the memory limit is checked in the plain build.
    if (c.options[0] == "--memory-limit") continue;
#endif
    std::vector<std::string> args = {Path(), Out("limited.asc")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = ::Ascconv(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ascconv: " + Path() + ": " + c.says + "\n");
    EXPECT_FALSE(fs::exists(Out("limited.asc")));
  }
}

// SIGKILL of ascconv while it reads: its reading child ends with it, nothing is left beside the
// output, and the next conversion writes it.
TEST_F(LargeModel, AKilledConversionLeavesNothingRunningNorBehind) {
  const ScratchDirectory place("ascconv-killed");
  const std::string out = place.Path() + "/killed.asc";
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphaned reading comes here
  const pid_t converter = fork();
  ASSERT_GE(converter, 0);
  if (converter == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execl(ASCCONV_PATH, ASCCONV_PATH, Path().c_str(), out.c_str(), nullptr);
    _exit(127);
  }
  const pid_t reading = ChildOf(converter);
  kill(converter, SIGKILL);
  waitpid(converter, nullptr, 0);
  ASSERT_NE(reading, 0) << "the reading never started";
  int status = 0;
  EXPECT_TRUE(EndsSoon(reading, status)) << "the reading outlived ascconv";
  EXPECT_EQ(Entries(place.Path()), std::vector<std::string>{});

  const RunResult next = ::Ascconv({Model("cubo.asc"), out});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(Entries(place.Path()), std::vector<std::string>{"killed.asc"});
}

}  // namespace
