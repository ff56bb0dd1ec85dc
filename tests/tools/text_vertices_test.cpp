// The text formats' coordinates in double: the numbers each format's vertices are read from, to
// the nearest double, their tags, the files declined where assimp might read them otherwise, and
// Debian's test models read so agreeing with assimp's own reading of them but for precision.
#include "tools/text_vertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/failure.h"
#include "tools/scene_import.h"

namespace {

namespace fs = std::filesystem;

struct Tagged {
  std::string text;
  TextFormat format;
  std::string tagged;               // the text with its tags
  std::vector<Position> positions;  // by tag
};

bool Same(const Position& a, const Position& b) {
  const auto same = [](double u, double v) { return u == v && std::signbit(u) == std::signbit(v); };
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

TEST(TextVertices, ReadsEachVertexToTheNearestDoubleAndTagsIt) {
  const Tagged cases[] = {
      // A colour after the position, and a weight that divides it.
      {"# comment\nv 0.1 +2.5 -3e-1\nvt 1 2\nv 1 2 3 0.5 0.5 0.5 # colour\r\nv 1 2 3 4\nf 1 2 3\n",
       TextFormat::Obj,
       "# comment\nv 0 0 0\nvt 1 2\nv 1 0 0 0.5 0.5 0.5 # colour\r\nv 2 0 0 1\nf 1 2 3\n",
       {{0.1, 2.5, -0.3}, {1, 2, 3}, {0.25, 0.5, 0.75}}},
      // The first line after a byte order mark; a blank before "v" does not hide it.
      {"\xEF\xBB\xBFv 10000000.1 1e-320 1e400\n  v -1e-400 -1e400 123456789012345678\n",
       TextFormat::Obj,
       "\xEF\xBB\xBFv 0 0 0\n  v 1 0 0\n",
       {{10000000.1, 1e-320, HUGE_VAL}, {-0.0, -HUGE_VAL, 123456789012345678.0}}},
      {"solid a part\nfacet normal 0 0 1\n outer loop\n  vertex .5 -.25 1E2\n  vertex\t1 2 3\n"
       "  vertex 4 5 6\n endloop\nendfacet\nendsolid a\n",
       TextFormat::Stl,
       "solid a part\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex\t1 0 0\n"
       "  vertex 2 0 0\n endloop\nendfacet\nendsolid a\n",
       {{0.5, -0.25, 100}, {1, 2, 3}, {4, 5, 6}}},
      // z, x and y in any order among other properties.
      {"ply\nformat ascii 1.0\ncomment made here\nelement vertex 2\nproperty float z\n"
       "property uchar red\nproperty double x\nproperty float y\nelement face 1\n"
       "property list uchar int vertex_indices\nend_header\n3 255 1 2\n6.5 0 4 5\n3 0 1 1\n",
       TextFormat::Ply,
       "ply\nformat ascii 1.0\ncomment made here\nelement vertex 2\nproperty float z\n"
       "property uchar red\nproperty double x\nproperty float y\nelement face 1\n"
       "property list uchar int vertex_indices\nend_header\n0 255 0 0\n0 0 1 0\n3 0 1 1\n",
       {{1, 2, 3}, {4, 5, 6.5}}},
      {"# a comment\nOFF\n# another\n2 1 0\n\n0.1 0.2 0.3\n4 5 6 extra\n3 0 1 1\n",
       TextFormat::Off,
       "# a comment\nOFF\n# another\n2 1 0\n\n0 0 0\n1 0 0 extra\n3 0 1 1\n",
       {{0.1, 0.2, 0.3}, {4, 5, 6}}},
  };
  for (const Tagged& c : cases) {
    const std::optional<TaggedText> tagged = TagVertices(c.text, c.format);
    ASSERT_TRUE(tagged) << c.text;
    EXPECT_EQ(tagged->text, c.tagged);
    ASSERT_EQ(tagged->positions.size(), c.positions.size()) << c.text;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      EXPECT_TRUE(Same(tagged->positions[i], c.positions[i])) << c.text << " vertex " << i;
    }
  }
}

// Anything of which it is not certain how assimp reads it is left to assimp whole.
TEST(TextVertices, DeclinesWhatAssimpMightReadOtherwise) {
  const struct {
    const char* text;
    TextFormat format;
  } cases[] = {
      {"v 1 2 \\\n3\n", TextFormat::Obj},       // a line continued
      {"v 1 2\n", TextFormat::Obj},             // two numbers
      {"v 1 2 3 0\n", TextFormat::Obj},         // a weight 0, which assimp refuses
      {"v 1 2 3 4 5\n", TextFormat::Obj},       // five numbers
      {"v nan 0 0\n", TextFormat::Obj},         // no number
      {"v .5 0 0\n", TextFormat::Obj},          // assimp's OBJ counts no number there
      {"v 3.1+e2 0 0\n", TextFormat::Obj},      // assimp would read 3.1 of it
      {"v 1 2 3#\n", TextFormat::Obj},          // nor a comment glued on
      {"v 1 2 3\rv 4 5 6\r", TextFormat::Obj},  // lines that end in a carriage return
      {"v 0x1p3 0 0\n", TextFormat::Obj},
      {"v 1e99999 0 0\n", TextFormat::Obj},  // beyond what tells large from small
      {"facet normal 0 0 1\nvertex 1 2 3\n", TextFormat::Stl},  // no "solid": binary
      {"solid\nvertex 1 2\n3\n", TextFormat::Stl},
      {"solid\nfacet normal 1vertex 2 3\n", TextFormat::Stl},
      {"ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\n"
       "property float y\nproperty float z\nend_header\n",
       TextFormat::Ply},
      {"ply\nformat ascii 1.0\nelement vertex 1\nproperty uchar x\nproperty float y\n"
       "property float z\nend_header\n1 2 3\n",
       TextFormat::Ply},
      {"ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int vertex_indices\n"
       "element vertex 3\nproperty float x\nproperty float y\nproperty float z\nend_header\n",
       TextFormat::Ply},
      {"ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n1 2 3\n",
       TextFormat::Ply},  // a line short of its count
      {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n1 2 3 4\n",
       TextFormat::Ply},
      {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
       "property list uchar float z\nend_header\n1 2 1 3\n",
       TextFormat::Ply},
      {"COFF\n1 0 0\n1 2 3 0 0 0 1\n", TextFormat::Off},
      {"OFF\n1 0\n1 2 3\n", TextFormat::Off},
      {"OFF\n2 0 0\n1 2 3\n\n4 5 6\n", TextFormat::Off},
      {"OFF\n4294967297 0 0\n1 2 3\n", TextFormat::Off},  // more vertices than lines
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(TagVertices(c.text, c.format)) << c.text;
  }
  EXPECT_FALSE(TagVertices(std::string("v 1 2 3\n\0", 9), TextFormat::Obj));
}

// A binary file is told by its first bytes, before it is read whole.
TEST(TextVertices, TellsABinaryFileByItsBeginning) {
  const std::string binaryStl = std::string("solid made by someone") + std::string(59, '\0');
  EXPECT_FALSE(MayBeText(binaryStl, TextFormat::Stl));
  EXPECT_FALSE(MayBeText(std::string(80, '\0'), TextFormat::Stl));
  EXPECT_TRUE(MayBeText("  solid gear\nfacet normal 0 0 1\n", TextFormat::Stl));
  EXPECT_FALSE(MayBeText("ply\nformat binary_little_endian 1.0\n", TextFormat::Ply));
  EXPECT_TRUE(MayBeText("ply\nformat ascii 1.0\n", TextFormat::Ply));
  EXPECT_TRUE(MayBeText("v 1 2 3\n", TextFormat::Obj));
  EXPECT_FALSE(TagVertices("", TextFormat::Obj));
}

TEST(TextVertices, TellsTagsFromOtherNumbers) {
  constexpr float Base = 16777216;
  EXPECT_EQ(TagNumber(5, 0, 0, 6), 5u);
  EXPECT_EQ(TagNumber(5, 2, 0, 2 * 16777216 + 6), 2 * 16777216 + 5u);
  EXPECT_FALSE(TagNumber(5, 0, 0, 5));
  for (const auto& [x, y, z] : {std::array<float, 3>{1.5f, 0, 0},
                                {-1, 0, 0},
                                {0, 0, 1},
                                {NAN, 0, 0},
                                {Base, 0, 0},
                                {0, -0.5f, 0}}) {
    EXPECT_FALSE(TagNumber(x, y, z, SIZE_MAX)) << x << " " << y << " " << z;
  }
}

// Every OBJ, STL, PLY and OFF of Debian's assimp test models is read as assimp reads it, or
// fails the same way: the same objects with the same faces, the positions apart by no more than
// a float's rounding. Those in text, but for the few that hold what the tagging declines, have
// their coordinates in double; the binary ones not.
TEST(TextVertices, DebiansModelsReadAsAssimpReadsThemButInDouble) {
  const fs::path models = "/usr/share/assimp/models";
  if (!fs::exists(models)) GTEST_SKIP() << "Debian's assimp-testmodels are not installed";
  // The binary models, and the text ones that hold what the tagging declines: text in UTF-16,
  // a list among the vertex's properties, "3.1+e2", a line of two counts.
  const std::vector<std::string> declined = {
      "Wuson.stl",       "3DSMaxExport.STL", "Spider_binary.stl",  "cube_binary.ply", "pond.0.ply",
      "box_UTF16BE.obj", "issue623.ply",     "number_formats.obj", "invalid.off"};
  for (const char* folder : {"OBJ", "STL", "PLY", "OFF"}) {
    for (const auto& entry : fs::directory_iterator(models / folder)) {
      const std::string path = entry.path().string(), name = entry.path().filename().string();
      if (!TextFormatOfName(path)) continue;
      Model inDouble, asAssimp;
      std::string doubleFailure, assimpFailure;
      try {
        inDouble = ImportScene(path);
      } catch (const Failure& failure) {
        doubleFailure = failure.what();
      }
      try {
        asAssimp = ImportScene(path, {}, false);
      } catch (const Failure& failure) {
        assimpFailure = failure.what();
      }
      EXPECT_EQ(doubleFailure, assimpFailure) << name;
      if (!doubleFailure.empty()) continue;
      EXPECT_FALSE(asAssimp.facts.exact) << name;
      const bool isDeclined = std::find(declined.begin(), declined.end(), name) != declined.end();
      EXPECT_EQ(asAssimp.facts.readVertices, inDouble.facts.readVertices) << name;
      EXPECT_EQ(asAssimp.facts.droppedPoints + asAssimp.facts.droppedLines,
                inDouble.facts.droppedPoints + inDouble.facts.droppedLines)
          << name;
      EXPECT_EQ(inDouble.facts.exact, !isDeclined) << name;
      ASSERT_EQ(asAssimp.parts.size(), inDouble.parts.size()) << name;
      for (size_t p = 0; p < asAssimp.parts.size(); ++p) {
        const MeshPart &a = asAssimp.parts[p], &d = inDouble.parts[p];
        EXPECT_EQ(a.name, d.name) << name;
        ASSERT_EQ(a.indices, d.indices) << name << " " << a.name;
        for (size_t v = 0; v < a.vertices.size(); ++v) {
          const double tolerance = 1e-6 * (1 + std::fabs(d.vertices[v].x) +
                                           std::fabs(d.vertices[v].y) + std::fabs(d.vertices[v].z));
          EXPECT_NEAR(a.vertices[v].x, d.vertices[v].x, tolerance) << name;
          EXPECT_NEAR(a.vertices[v].y, d.vertices[v].y, tolerance) << name;
          EXPECT_NEAR(a.vertices[v].z, d.vertices[v].z, tolerance) << name;
        }
      }
    }
  }
}

}  // namespace
