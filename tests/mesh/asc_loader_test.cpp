#include "mesh/asc_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mesh/asc_text.h"
#include "shell/edition.h"
#include "tests/support/corpus.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Triple = std::array<double, 3>;
using Face = std::array<int, 3>;

MeshObject mesh;

// The ten lines of the smallest complete file: a square of two faces.
const std::vector<std::string> Square = {
    "Tri-mesh, Vertices: 4     Faces: 2",
    "Vertex list:",
    "Vertex 0:  X:0  Y:0  Z:0",
    "Vertex 1:  X:10  Y:0  Z:0",
    "Vertex 2:  X:10  Y:10  Z:0",
    "Vertex 3:  X:0  Y:10  Z:0",
    "Face list:",
    "Face 0:    A:0 B:1 C:2",
    "Face 1:    A:0 B:2 C:3",
    "end",
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> Without(std::vector<std::string> lines, size_t index) {
  lines.erase(lines.begin() + index);
  return lines;
}

std::vector<std::string> Replaced(std::vector<std::string> lines, size_t index, std::string text) {
  lines[index] = std::move(text);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& ending = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

std::vector<Triple> Vertices() {
  std::vector<Triple> vertices;
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    const Point3D& v = mesh.vertices[i];
    vertices.push_back({v.x, v.y, v.z});
  }
  return vertices;
}

std::vector<Face> Faces() {
  std::vector<Face> faces;
  for (int i = 1; i <= mesh.faceCount; ++i) {
    const FaceRec& f = mesh.faces[i];
    EXPECT_EQ(f.count, 3);
    faces.push_back({f.idx[1], f.idx[2], f.idx[3]});
  }
  return faces;
}

Triple Normal(int face) {
  const Point3D& n = mesh.faces[face].normal;
  return {n.x, n.y, n.z};
}

const std::vector<Triple> SquareVertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

class AscLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    dir_ = scratch_.Path();
  }

  // Writes the bytes to a file and loads it into `mesh`.
  void Load(const std::string& bytes, bool reverse = false) {
    const std::string path = dir_ + "/model.asc";
    std::ofstream(path, std::ios::binary) << bytes;
    LoadAsc(path.c_str(), mesh, reverse);
  }

  ScratchDirectory scratch_{"asc_loader"};
  std::string dir_;
};

TEST_F(AscLoaderTest, SquareLoadsTwoFacesFacingTheViewer) {
  Load(Joined(Square));
  EXPECT_THAT(Vertices(), ElementsAreArray(SquareVertices));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 2, 3}, Face{1, 3, 4}));
  EXPECT_EQ(Normal(1), (Triple{0, 0, 1}));
  EXPECT_EQ(Normal(2), (Triple{0, 0, 1}));
}

TEST_F(AscLoaderTest, ReverseTurnsEveryFaceAround) {
  Load(Joined(Square), true);
  EXPECT_THAT(Faces(), ElementsAre(Face{3, 2, 1}, Face{4, 3, 1}));
  EXPECT_EQ(Normal(1), (Triple{0, 0, -1}));
  EXPECT_EQ(Normal(2), (Triple{0, 0, -1}));
}

// Every line end the host may give, and the end of the file in its places.
TEST_F(AscLoaderTest, LineEndsAndTheEndOfTheFile) {
  const std::string nine = Joined(Without(Square, 9));
  struct Case {
    const char* name;
    std::string bytes;
    size_t faces;
  };
  const Case cases[] = {
      {"CR LF", Joined(Square), 2},
      {"LF alone", Joined(Square, "\n"), 2},
      {"CR alone", Joined(Square, "\r"), 2},
      {"mixed",
       Square[0] + "\r\n" + Square[1] + "\n" + Square[2] + "\r" +
           Joined({Square.begin() + 3, Square.end()}, "\n"),
       2},
      {"the last line is never used", nine, 1},
      {"nor is the one before Ctrl-Z",
       nine + "\x1a"
              "more\r\n",
       1},
      {"no line end after the last line", nine + "end", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.bytes);
    EXPECT_THAT(Vertices(), ElementsAreArray(SquareVertices));
    EXPECT_EQ(Faces().size(), c.faces);
  }
}

TEST_F(AscLoaderTest, EmptyOrKeywordlessFileGivesAnEmptyMesh) {
  for (const std::string& bytes :
       {std::string(), Joined({"Named object: \"x\"", "nothing here", "end"}),
        std::string(5, '\n')}) {
    Load(bytes);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.faceCount, 0);
  }
}

TEST_F(AscLoaderTest, SecondBlockIsOffsetByTheDeclaredVertexCount) {
  Load(Joined(Concat(Square, {
                                 "Tri-mesh, Vertices: 3     Faces: 1",
                                 "Vertex list:",
                                 "Vertex 0:  X:1  Y:2  Z:3",
                                 "Vertex 1:  X:4  Y:5  Z:6",
                                 "Vertex 2:  X:7  Y:8  Z:10",
                                 "Face list:",
                                 "Face 0:    A:0 B:1 C:2",
                                 "end",
                             })));
  EXPECT_EQ(mesh.vertexCount, 7);
  EXPECT_EQ(Vertices()[4], (Triple{1, 2, 3}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 2, 3}, Face{1, 3, 4}, Face{5, 6, 7}));
}

// The first Vertex line becomes the heading, and the search for the fourth vertex runs on
// through the face lines to the end of the file.
TEST_F(AscLoaderTest, MissingHeadingCostsTheFirstVertexAndTheFaces) {
  Load(Joined(Without(Square, 1)));
  EXPECT_THAT(Vertices(), ElementsAre(Triple{10, 0, 0}, Triple{10, 10, 0}, Triple{0, 10, 0}));
  EXPECT_EQ(mesh.faceCount, 0);
}

TEST_F(AscLoaderTest, BlankVertexLineAddsTheOrigin) {
  Load(Joined(Replaced(Square, 5, "Vertex 3:      ")));
  EXPECT_EQ(mesh.vertexCount, 4);
  EXPECT_EQ(Vertices()[3], (Triple{0, 0, 0}));
  EXPECT_EQ(mesh.faceCount, 2);
}

// A cut that finds no colon ends the whole load; what was read before stays.
TEST_F(AscLoaderTest, MissingColonEndsTheLoad) {
  struct Case {
    size_t line;
    const char* text;
    int vertices, faces;
  };
  const Case cases[] = {
      {0, "Tri-mesh, Vertices: 4", 0, 0},
      {0, "Tri-mesh, Vertices: 4     Faces:", 0, 0},  // a colon at the very end is none
      {5, "Vertex 3:", 3, 0},
      {5, "Vertex 3:  X:0  Y:10", 3, 0},
      {8, "Face 1:    A:0 B:2", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Load(Joined(Replaced(Square, c.line, c.text)));
    EXPECT_EQ(mesh.vertexCount, c.vertices);
    EXPECT_EQ(mesh.faceCount, c.faces);
  }
}

TEST_F(AscLoaderTest, KeywordsMustOpenTheLineAndMatchCase) {
  Load(Joined({
      "Tri-mesh, Vertices: 2     Faces: 1",
      "Vertex list:",
      " Vertex 0:  X:9  Y:9  Z:9",
      "vertex 0:  X:9  Y:9  Z:9",
      "Vertex 0:  X:1  Y:0  Z:0",
      "VERTEX 1:  X:9  Y:9  Z:9",
      "Vertex 1:  X:2  Y:0  Z:0",
      "Face list:",
      "FACE 0:    A:1 B:1 C:1",
      "Face 0:    A:0 B:1 C:0",
      "end",
  }));
  EXPECT_THAT(Vertices(), ElementsAre(Triple{1, 0, 0}, Triple{2, 0, 0}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 2, 1}));
}

// TAB separates fields like a blank: before a U: or AB: field, and after a colon.
TEST_F(AscLoaderTest, TabsSeparateFields) {
  Load(Joined({
      "Tri-mesh, Vertices:\t3 Faces: 1",
      "Vertex list",
      "Vertex 0: X: -1.5 Y: 2 Z: 3.25\t U: 0.78 V: 0.25 ",
      "Vertex 1: X:\t4 Y: 5 Z: 6\tU: 0.97 V: 0.25 ",
      "Vertex 2: X: 7 Y: 8 Z: 9 \t U: 0.97 V: 0.37 ",
      "Face list",
      "Face 0: A:0 B:2 C:1\t AB:1 BC:1 CA:1 ",
      "Smoothing:1",
  }));
  EXPECT_THAT(Vertices(), ElementsAre(Triple{-1.5, 2, 3.25}, Triple{4, 5, 6}, Triple{7, 8, 9}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 3, 2}));
}

TEST_F(AscLoaderTest, NumbersInTheFile) {
  Load(Joined({
      "Tri-mesh, Vertices: 3.9     Faces: 65538",  // counts truncate; 65538 keeps its low 16 bits
      "Vertex list:",
      "Vertex 0:  X:1.5e2  Y:-3  Z:7,",
      "Vertex 1:  X:1e400  Y:0x10  Z:.5",
      "Vertex 2:  X:+2  Y:1.  Z:-0",
      "Face list:",
      "Face 0:    A:-0.5 B:1.9 C:2",
      "Face 1:    A:4294967297 B:2 C:1",  // beyond 32 bits: 0
      "Face 2:    A:2 B:1 C:0",
      "end",
  }));
  EXPECT_THAT(Vertices(), ElementsAre(Triple{150, -3, 0}, Triple{0, 0, 0}, Triple{2, 0, 0}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 2, 3}, Face{1, 3, 2}));
}

// Taken modulo 2^32 instead, 4294967297 would read as 1.
TEST_F(AscLoaderTest, CountBeyond32BitsReadsAsNone) {
  for (const char* count : {"1e10", "4294967297"}) {
    Load(Joined(Replaced(Square, 0, std::string("Tri-mesh, Vertices: ") + count + " Faces: 2")));
    EXPECT_EQ(mesh.vertexCount, 0) << count;
  }
}

// Only the first 255 characters of a line are examined: the 7 beyond them is not read.
TEST_F(AscLoaderTest, LongLineIsCutAt255Characters) {
  const std::string longLine = "Vertex 3:  X:0  Y:10  Z:" + std::string(276, ' ') + "7";
  ASSERT_EQ(longLine.size(), 301u);
  Load(Joined(Replaced(Square, 5, longLine)));
  EXPECT_EQ(Vertices()[3], (Triple{0, 10, 0}));
  EXPECT_EQ(mesh.faceCount, 2);
}

TEST_F(AscLoaderTest, FacesNamingNoLoadedVertexAreDropped) {
  Load(Joined({
      "Tri-mesh, Vertices: 3     Faces: 5",
      "Vertex list:",
      "Vertex 0:  X:0  Y:0  Z:0",
      "Vertex 1:  X:1  Y:0  Z:0",
      "Vertex 2:  X:0  Y:1  Z:0",
      "Face list:",
      "Face 0:    A:0 B:1 C:3",
      "Face 1:    A:0 B:1 C:2",
      "Face 2:    A:-2 B:1 C:2",
      "Face 3:    A:2 B:1 C:0",
      "Face 4:    A:0 B:70000 C:2",
      "end",
  }));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 2, 3}, Face{3, 2, 1}));
  EXPECT_EQ(Normal(1), (Triple{0, 0, 1}));
  EXPECT_EQ(Normal(2), (Triple{0, 0, -1}));
}

// Each block is reported with its name, its declared counts and where its vertices and faces
// lie in the mesh: a dropped face moves the later blocks' faces down, a block without faces or
// a name is reported all the same, and the block the load ends in keeps what was read of it.
TEST_F(AscLoaderTest, ReportsEachBlockWhereItLiesInTheMesh) {
  const std::vector<std::string> second = {
      "Named object: \"second\"",
      "Tri-mesh, Vertices: 3     Faces: 2",
      "Vertex list:",
      "Vertex 0:  X:1  Y:2  Z:3",
      "Vertex 1:  X:4  Y:5  Z:6",
      "Vertex 2:  X:7  Y:8  Z:10",
      "Face list:",
      "Face 0:    A:0 B:1 C:9",
      "Face 1:    A:0 B:1 C:2",
  };
  const std::vector<std::string> faceless = {"Tri-mesh, Vertices: 1     Faces: 0",
                                             "Vertex list:", "Vertex 0:  X:1  Y:1  Z:1",
                                             "Face list:"};
  const std::vector<std::string> cut = {"Named object: \"cut\"",
                                        "Tri-mesh, Vertices: 2     Faces: 1",
                                        "Vertex list:", "Vertex 0:  X:1  Y:1  Z:1", "Vertex 1   X"};
  const std::string path = dir_ + "/blocks.asc";
  std::ofstream(path, std::ios::binary) << Joined(
      Concat(Concat(Concat(Concat({"Named object: \"first\" (quoted \"twice\")"}, Square), second),
                    faceless),
             Concat(cut, {"end"})));
  std::vector<AscBlockRead> blocks = {{"stale", 0, 0, 0, 0, 0, 0}};
  LoadAsc(path.c_str(), mesh, false, &blocks);
  struct Expected {
    std::string name;
    int32_t declaredVertices, declaredFaces, firstVertex, lastVertex, firstFace, lastFace;
  };
  const Expected expected[] = {
      {"first\" (quoted \"twice", 4, 2, 1, 4, 1, 2},
      {"second", 3, 2, 5, 7, 3, 3},
      {"", 1, 0, 8, 8, 4, 3},
      {"cut", 2, 1, 9, 9, 4, 3},
  };
  ASSERT_EQ(blocks.size(), std::size(expected));
  for (size_t i = 0; i < blocks.size(); ++i) {
    const AscBlockRead& b = blocks[i];
    const Expected& e = expected[i];
    EXPECT_EQ(b.name, e.name) << i;
    EXPECT_EQ((std::array{b.declaredVertices, b.declaredFaces, b.firstVertex, b.lastVertex,
                          b.firstFace, b.lastFace}),
              (std::array{e.declaredVertices, e.declaredFaces, e.firstVertex, e.lastVertex,
                          e.firstFace, e.lastFace}))
        << i;
  }
  EXPECT_EQ(mesh.vertexCount, 9);
  EXPECT_EQ(mesh.faceCount, 3);
}

// One block declaring more than fits: the first vertices and faces up to the capacities stay,
// and the faces that name a vertex beyond them go.
TEST_F(AscLoaderTest, CapacitiesKeepTheFirstVerticesAndFaces) {
  const int declared = MaxFaces + 10;
  std::vector<std::string> lines = {
      "Tri-mesh, Vertices: " + std::to_string(declared) + " Faces: " + std::to_string(declared),
      "Vertex list:"};
  for (int i = 0; i < declared; ++i) {
    lines.push_back("Vertex " + std::to_string(i) + ": X:" + std::to_string(i) + " Y:0 Z:0");
  }
  lines.push_back("Face list:");
  for (int i = 0; i < declared; ++i) {
    const int far = i % 2 == 0 ? i : MaxVertices;  // odd faces name the first vertex dropped
    lines.push_back("Face " + std::to_string(i) + ": A:0 B:1 C:" + std::to_string(far));
  }
  lines.push_back("end");
  Load(Joined(lines));
  EXPECT_EQ(mesh.vertexCount, MaxVertices);
  EXPECT_EQ(mesh.vertices[MaxVertices].x, MaxVertices - 1);
  ASSERT_EQ(mesh.faceCount, MaxFaces / 2);
  EXPECT_EQ(mesh.faces[1].idx[3], 1);
  EXPECT_EQ(mesh.faces[2].idx[3], 3);
  EXPECT_EQ(mesh.faces[MaxFaces / 2].idx[3], MaxFaces - 1);
}

std::string Fixture(const char* file) {
  return std::string(TEST_DATA_DIR) + "/" + file;
}

bool EveryNormalIsAUnitOrZero() {
  for (int i = 1; i <= mesh.faceCount; ++i) {
    const Point3D& n = mesh.faces[i].normal;
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0 && std::abs(length - 1) >= 1e-12) return false;
  }
  return true;
}

// The fixtures in tests/data, each in a layout that real exporters write (tests/data/README.md).
// Counts follow from each file's blocks: vertices up to MaxVertices; faces are the first
// MaxFaces face lines, less those naming a vertex at or beyond MaxVertices (0-based).
// demasiados-vertices.asc is a torus of 31 rings of 30 whose first 60 faces close it, joining
// vertices 900-929 to 0-29: polivista keeps vertices 0-869, drops those 60 faces and keeps the
// next 810; dudidaz keeps 0-919, of the 60 keeps the 39 that name nothing beyond 919, then 860.
TEST(AscFixtureTest, EveryFixtureLoadsWithTheCountsTheRulesGive) {
  struct Expected {
    const char* file;
    int sortedVertices, sortedFaces, unsortedVertices, unsortedFaces;
  };
  const Expected expected[] = {
      {"sin-dos-puntos.asc", 5, 6, 5, 6},
      {"finales-mezclados.asc", 6, 8, 6, 8},
      {"sin-fin-de-linea.asc", 6, 8, 6, 8},
      {"luces-y-camara.asc", 12, 16, 12, 16},
      {"suavizado-en-lista.asc", 8, 12, 8, 12},
      {"objetos-repetidos.asc", 203, 282, 203, 282},
      {"demasiados-vertices.asc", 870, 810, 920, 899},
  };
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(TEST_DATA_DIR))) {
    files += entry.path().extension() == ".asc";
  }
  EXPECT_EQ(files, std::size(expected)) << "a fixture without expected counts";
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.file);
    LoadAsc(Fixture(e.file).c_str(), mesh, false);
    EXPECT_EQ(mesh.vertexCount, SortedEdition ? e.sortedVertices : e.unsortedVertices);
    EXPECT_EQ(mesh.faceCount, SortedEdition ? e.sortedFaces : e.unsortedFaces);
    EXPECT_TRUE(EveryNormalIsAUnitOrZero());
  }
}

// Headings with no colon, blank lines between the headings, a blank after the colon, a tab
// before U: and before AB:, and a blank at the end of the vertex and face lines.
TEST(AscFixtureTest, BlanksTabsAndHeadingsWithoutColonsReadEveryField) {
  LoadAsc(Fixture("sin-dos-puntos.asc").c_str(), mesh, false);
  EXPECT_THAT(Vertices(), ElementsAre(Triple{-1, -1, -1}, Triple{1, -1, -1}, Triple{1, -1, 1},
                                      Triple{-1, -1, 1}, Triple{0, 1.5, 0}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 2, 3}, Face{1, 3, 4}, Face{1, 5, 2}, Face{2, 5, 3},
                                   Face{3, 5, 4}, Face{4, 5, 1}));
}

// Lines ending in CR LF and in LF alone in one file (the Material lines and every other vertex
// line): each is one line.
TEST(AscFixtureTest, MixedLineEndsAreEachOneLine) {
  LoadAsc(Fixture("finales-mezclados.asc").c_str(), mesh, false);
  EXPECT_THAT(Vertices(), ElementsAre(Triple{2.5, 0, 0}, Triple{-2.5, 0, 0}, Triple{0, 2.5, 0},
                                      Triple{0, -2.5, 0}, Triple{0, 0, 2.5}, Triple{0, 0, -2.5}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 3, 5}, Face{2, 5, 3}, Face{1, 5, 4}, Face{2, 4, 5},
                                   Face{1, 6, 3}, Face{2, 3, 6}, Face{1, 4, 6}, Face{2, 6, 4}));
}

// The file ends inside its last line (a Smoothing line with no line end): every face is read.
TEST(AscFixtureTest, ALastLineWithoutItsEndCostsNoFace) {
  LoadAsc(Fixture("sin-fin-de-linea.asc").c_str(), mesh, false);
  ASSERT_EQ(mesh.faceCount, 8);
  EXPECT_EQ(Faces().back(), (Face{1, 6, 3}));
  EXPECT_EQ(Vertices().back(), (Triple{0, 1, 2}));
}

// Two lights and a camera among the meshes, page breaks (a form feed among them) inside the
// vertex list, the face list and the camera, smoothing lists and trimmed decimals: the lights'
// and the camera's positions are no vertices, and the second mesh's faces are offset by the
// first one's vertices.
TEST(AscFixtureTest, LightsCameraAndPageBreaksAreNoPartOfTheMesh) {
  LoadAsc(Fixture("luces-y-camara.asc").c_str(), mesh, false);
  const std::vector<Triple> vertices = Vertices();
  ASSERT_EQ(vertices.size(), 12u);
  EXPECT_EQ(vertices[4], (Triple{-50.421661, -49.578339, 49.156678}));
  EXPECT_EQ(vertices[5], (Triple{50.249252, -50.249252, 50.498504}));
  EXPECT_EQ(vertices[7], (Triple{-49.5, 49.5, 51}));
  EXPECT_EQ(vertices[8], (Triple{20, 110, 20}));
  EXPECT_EQ(vertices[11], (Triple{-20, 70, 20}));
  const std::vector<Face> faces = Faces();
  ASSERT_EQ(faces.size(), 16u);
  EXPECT_EQ(faces[6], (Face{4, 7, 3}));
  EXPECT_EQ(faces[7], (Face{4, 8, 7}));
  EXPECT_THAT(std::vector<Face>(faces.begin() + 12, faces.end()),
              ElementsAre(Face{9, 10, 11}, Face{9, 12, 10}, Face{9, 11, 12}, Face{10, 12, 11}));
}

// Four decimals, edge flags that vary, "Smoothing: 1, 2 " lists with a blank at the end.
TEST(AscFixtureTest, SmoothingListsAndFourDecimals) {
  LoadAsc(Fixture("suavizado-en-lista.asc").c_str(), mesh, false);
  const std::vector<Triple> vertices = Vertices();
  ASSERT_EQ(vertices.size(), 8u);
  EXPECT_EQ(vertices[0], (Triple{-334.6285, -108.4034, -48.3817}));
  EXPECT_EQ(vertices[6], (Triple{465.3715, 122.7034, 39.1817}));
  EXPECT_EQ(Faces().back(), (Face{2, 7, 6}));
}

// 31 objects, their names repeated, each numbering its vertices from 0: every face joins three
// corners of one object. The objects stand 200 apart and are at most 80 wide, so an edge within
// one is shorter than 120 and one between two is longer.
TEST(AscFixtureTest, ThirtyOneObjectsKeepTheirOwnVertexNumbers) {
  LoadAsc(Fixture("objetos-repetidos.asc").c_str(), mesh, false);
  ASSERT_EQ(mesh.faceCount, 282);
  for (int i = 1; i <= mesh.faceCount; ++i) {
    const FaceRec& f = mesh.faces[i];
    for (int k = 1; k <= 3; ++k) {
      const Point3D& a = mesh.vertices[f.idx[k]];
      const Point3D& b = mesh.vertices[f.idx[k % 3 + 1]];
      EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 120) << "face " << i;
    }
  }
}

// Expected counts from each file's declared blocks (SOURCES.md, checked with grep and awk on
// the files): vertices up to MaxVertices; faces are the first MaxFaces face lines, less those
// naming a vertex at or beyond MaxVertices (0-based). Only pinball-rails, nether-construction
// and nether-tittle exceed a capacity.
TEST(AscCorpusTest, EveryFileLoadsWithTheCountsTheRulesGive) {
  if (const std::string missing = CorpusMissing(ASC_CORPUS_DIR); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  struct Expected {
    const char* file;
    int vertices, faces;
  };
  const Expected sorted[] = {
      {"pinball-plunger.asc", 4, 2},
      {"pinball-face.asc", 29, 43},
      {"pinball-floor.asc", 225, 392},
      {"pinball-house-3d.asc", 196, 184},
      {"pinball-rails.asc", 870, 870},
      {"red-cube.asc", 8, 12},
      {"red-duck.asc", 304, 564},
      {"nether-construction1.asc", 8, 12},
      {"nether-ship.asc", 88, 172},
      {"nether-tittle.asc", 622, 870},
      {"nether-construction.asc", 870, 578},
  };
  const Expected unsorted[] = {
      {"pinball-plunger.asc", 4, 2},
      {"pinball-face.asc", 29, 43},
      {"pinball-floor.asc", 225, 392},
      {"pinball-house-3d.asc", 196, 184},
      {"pinball-rails.asc", 920, 920},
      {"red-cube.asc", 8, 12},
      {"red-duck.asc", 304, 564},
      {"nether-construction1.asc", 8, 12},
      {"nether-ship.asc", 88, 172},
      {"nether-tittle.asc", 622, 920},
      {"nether-construction.asc", 920, 722},
  };
  const auto& expected = SortedEdition ? sorted : unsorted;
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(ASC_CORPUS_DIR))) {
    if (entry.path().extension() != ".asc") continue;
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(std::begin(expected), std::end(expected),
                            [&](const Expected& e) { return name == e.file; }))
        << name << " has no expected counts";
  }
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.file);
    LoadAsc((std::string(ASC_CORPUS_DIR) + "/" + e.file).c_str(), mesh, false);
    EXPECT_EQ(mesh.vertexCount, e.vertices);
    EXPECT_EQ(mesh.faceCount, e.faces);
    EXPECT_TRUE(EveryNormalIsAUnitOrZero());
  }
}

TEST(AscCorpusTest, PlungerReadsItsTabbedFields) {
  if (const std::string missing = CorpusMissing(ASC_CORPUS_DIR); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  LoadAsc(ASC_CORPUS_DIR "/pinball-plunger.asc", mesh, false);
  EXPECT_THAT(Vertices(), ElementsAre(Triple{-1.5, -1, -1}, Triple{1.5, -1, -1}, Triple{1.5, -1, 1},
                                      Triple{-1.5, -1, 1}));
  EXPECT_THAT(Faces(), ElementsAre(Face{1, 3, 2}, Face{1, 4, 3}));
}

TEST(AscTextTest, StartsWithComparesBytesAtTheStart) {
  using asc_text::StartsWith;
  EXPECT_TRUE(StartsWith("Vertex 0:", "Vertex"));
  EXPECT_TRUE(StartsWith("Face", "Face"));
  EXPECT_FALSE(StartsWith("Fac", "Face"));
  EXPECT_FALSE(StartsWith("face 0:", "Face"));
  EXPECT_FALSE(StartsWith(" Face 0:", "Face"));
  EXPECT_FALSE(StartsWith("", "Face"));
}

TEST(AscTextTest, CutAfterColonCutsAtTheFirstColon) {
  struct Case {
    std::string_view line;
    bool noColon;
    std::string_view rest;
  };
  const Case cases[] = {
      {"", false, ""},
      {"no colon", true, "no colon"},
      {"last:", true, "last:"},
      {"a:b", false, "b"},
      {"X:   -1.5 Y:2", false, "-1.5 Y:2"},
      {"X: \t 4", false, "4"},
      {"Vertex 3:     ", false, ""},
      {"::x", false, ":x"},
      {"a: b: c", false, "b: c"},
  };
  for (const Case& c : cases) {
    std::string_view line = c.line;
    EXPECT_EQ(asc_text::CutAfterColon(line), !c.noColon) << c.line;
    EXPECT_EQ(line, c.rest) << c.line;
  }
}

TEST(AscTextTest, ParseNumberReadsOneDecimalToken) {
  struct Case {
    std::string_view text;
    double value;
  };
  const Case cases[] = {
      {"1.5e2", 150},
      {"-3", -3},
      {"+2.5E-1 rest", 0.25},
      {"12\tU: 3", 12},
      {"0.1", 0.1},
      {"-1918.81897", -1918.81897},
      {"1e-400", 0},
      {"9007199254740993.0000000001", 9007199254740994.0},  // rounded once, not via 64 bits
      {"7,", 0},
      {"1.", 0},
      {".5", 0},
      {"1e", 0},
      {"1e+", 0},
      {"--1", 0},
      {"1.5.2", 0},
      {"0x10", 0},
      {"inf", 0},
      {"nan", 0},
      {"1e400", 0},
      {"-1e400", 0},
      {" 12", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(asc_text::ParseNumber(c.text), c.value) << c.text;
}

TEST(AscTextTest, ParseNumberDoesNotDependOnTheHostLocale) {
  const char* saved = setlocale(LC_NUMERIC, nullptr);
  const std::string restore = saved != nullptr ? saved : "C";
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  // Too many digits for the exact short-cut: the C library converts it.
  const double value = asc_text::ParseNumber("1.50000000000000000001");
  setlocale(LC_NUMERIC, restore.c_str());
  EXPECT_EQ(value, 1.5);
}

// Short tokens are converted without the C library; every token must give the double that
// strtod gives, to the bit: digits on both sides of the point, leading and trailing zeros,
// exponents at and beyond the exact powers of ten, lengths at and beyond fifteen digits.
TEST(AscTextTest, ParseNumberGivesTheCorrectlyRoundedDouble) {
  uint64_t state = 12345;
  const auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % range;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string token = next(2) != 0 ? "-" : "";
    const uint64_t length = 1 + next(18);
    const uint64_t point = next(length + 1);
    for (uint64_t d = 0; d < length; ++d) {
      if (d == point && d != 0) token += '.';
      token += static_cast<char>('0' + next(d == 0 && next(3) == 0 ? 1 : 10));
    }
    if (next(2) != 0) token += "e" + std::to_string(static_cast<int>(next(61)) - 30);
    const double expected = std::strtod(token.c_str(), nullptr);
    const double parsed = asc_text::ParseNumber(token);
    ASSERT_EQ(std::signbit(parsed), std::signbit(expected)) << token;
    ASSERT_EQ(parsed, expected) << token;
  }
}

TEST(AscTextTest, WholeNumberTruncatesWithin32Bits) {
  struct Case {
    double value;
    int32_t whole;
  };
  const Case cases[] = {
      {12.9, 12},
      {-0.5, 0},
      {-12.9, -12},
      {2147483647.9, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {2147483648.0, 0},
      {-2147483649.0, 0},
      {1e10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(asc_text::WholeNumber(c.value), c.whole) << c.value;
}

}  // namespace
