// The converter's parts on small meshes of known shape: welding, winding, fitting to a
// capacity, the model's trip through the pipe, and the guess of the up axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tools/model_codec.h"
#include "tools/simplify.h"
#include "tools/up_axis.h"
#include "tools/weld.h"
#include "tools/winding.h"

namespace {

// A cube of side 2 about the origin, its faces anticlockwise seen from outside; vertex i has
// +x for bit 0 of i, +y for bit 1, +z for bit 2.
MeshPart Cube(Position centre = {0, 0, 0}) {
  MeshPart cube{"cube", {}, {}};
  for (int i = 0; i < 8; ++i) {
    cube.vertices.push_back(
        {centre.x + (i & 1 ? 1 : -1), centre.y + (i & 2 ? 1 : -1), centre.z + (i & 4 ? 1 : -1)});
  }
  const uint32_t quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& q : quads)
    cube.indices.insert(cube.indices.end(), {q[0], q[1], q[2], q[2], q[3], q[0]});
  return cube;
}

// Six times the enclosed volume, as the faces run.
double Volume(const MeshPart& part) {
  double volume = 0;
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const Position& a = part.vertices[part.indices[t]];
    const Position& b = part.vertices[part.indices[t + 1]];
    const Position& c = part.vertices[part.indices[t + 2]];
    volume += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
              a.z * (b.x * c.y - b.y * c.x);
  }
  return volume;
}

void TurnOver(MeshPart& part, size_t face) {
  std::swap(part.indices[face * 3 + 1], part.indices[face * 3 + 2]);
}

// The same triangles as separate corners, as STL holds them.
MeshPart Separated(const MeshPart& part) {
  MeshPart soup{part.name, {}, {}};
  for (const uint32_t i : part.indices) {
    soup.indices.push_back(static_cast<uint32_t>(soup.vertices.size()));
    soup.vertices.push_back(part.vertices[i]);
  }
  return soup;
}

// An n x n grid of squares in the z = 0 plane, two triangles each, facing +z.
MeshPart Grid(int n, double x0) {
  MeshPart grid{"grid", {}, {}};
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) grid.vertices.push_back({x0 + i, static_cast<double>(j), 0});
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const auto v = static_cast<uint32_t>(j * (n + 1) + i);
      const auto w = static_cast<uint32_t>(v + n + 1);
      grid.indices.insert(grid.indices.end(), {v, v + 1, w + 1, w + 1, w, v});
    }
  }
  return grid;
}

TEST(Weld, JoinsSeparateTrianglesIntoTheClosedSurface) {
  MeshPart soup = Separated(Cube());
  ASSERT_EQ(soup.vertices.size(), 36u);
  EXPECT_EQ(Weld(soup), 0u);
  EXPECT_EQ(soup.vertices.size(), 8u);
  EXPECT_EQ(soup.FaceCount(), 12u);
  EXPECT_GT(Volume(soup), 0);
  EXPECT_EQ(WindOutward(soup), 0u);  // closed and one way round: nothing to turn
}

TEST(Weld, DropsCollapsedTrianglesAndUnusedVerticesAndKeepsTheOrderOfUse) {
  MeshPart part{
      "p", {{5, 5, 5}, {0, 0, -0.0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {1, 2, 3, 2, 4, 1}};
  // The second triangle names (0, 0, 0) twice, once as -0: it collapses, and vertex 0 is unused.
  EXPECT_EQ(Weld(part), 1u);
  ASSERT_EQ(part.vertices.size(), 3u);
  EXPECT_EQ(part.indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(part.vertices[1].x, 1);
  EXPECT_EQ(part.vertices[2].y, 1);
}

TEST(WindOutward, TurnsEveryPieceOutward) {
  struct Case {
    const char* what;
    std::vector<size_t> turnedInInput;
    size_t expectTurned;
  };
  const Case cases[] = {
      {"outward already", {}, 0},
      {"inside out", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
      {"five faces wrong", {0, 3, 4, 7, 11}, 5},
      {"seven faces wrong: the majority does not decide a closed piece", {0, 1, 2, 3, 4, 5, 6}, 7},
  };
  for (const Case& c : cases) {
    MeshPart cube = Cube();
    for (const size_t f : c.turnedInInput) TurnOver(cube, f);
    EXPECT_EQ(WindOutward(cube), c.expectTurned) << c.what;
    const MeshPart outward = Cube();
    EXPECT_EQ(cube.indices, outward.indices) << c.what;
  }
}

TEST(WindOutward, TreatsSeparatePiecesApartAndLeavesOpenOnesAsTheyAre) {
  MeshPart two = Cube();
  const MeshPart second = Cube({5, 0, 0});
  for (const uint32_t i : second.indices) two.indices.push_back(i + 8);
  two.vertices.insert(two.vertices.end(), second.vertices.begin(), second.vertices.end());
  for (size_t f = 12; f < 24; ++f) TurnOver(two, f);  // the second cube inside out
  EXPECT_EQ(WindOutward(two), 12u);
  EXPECT_GT(Volume(two), 0);

  // An open grid has no outside: its faces stay as the file has them, one of them turned.
  MeshPart grid = Grid(2, 0);
  TurnOver(grid, 3);
  const std::vector<uint32_t> asRead = grid.indices;
  EXPECT_EQ(WindOutward(grid), 0u);
  EXPECT_EQ(grid.indices, asRead);
}

TEST(FitCapacity, SharesTheBudgetBySizeAndMeetsBothMaxima) {
  struct Case {
    size_t maxVertices, maxFaces;
  };
  for (const Case c : {Case{870, 100}, Case{40, 870}, Case{920, 920}}) {
    std::vector<MeshPart> parts = {Grid(20, 0), Grid(10, 30)};  // 800 and 200 faces
    const std::set<std::pair<double, double>> before = [&] {
      std::set<std::pair<double, double>> points;
      for (const MeshPart& p : parts) {
        for (const Position& v : p.vertices) points.insert({v.x, v.y});
      }
      return points;
    }();
    const Fit fit = FitCapacity(parts, c.maxVertices, c.maxFaces);
    size_t vertices = 0, faces = 0;
    for (const MeshPart& p : parts) {
      vertices += p.vertices.size();
      faces += p.FaceCount();
      for (const Position& v : p.vertices) EXPECT_TRUE(before.contains({v.x, v.y}));
    }
    EXPECT_LE(vertices, c.maxVertices);
    EXPECT_LE(faces, c.maxFaces);
    EXPECT_EQ(fit.simplified, c.maxFaces < 1000);
    ASSERT_EQ(parts.size(), 2u);
    // Four fifths of the faces to the first grid, one fifth to the second, as in the input.
    if (c.maxFaces == 100) {
      EXPECT_NEAR(parts[0].FaceCount(), 80u, 8u);
      EXPECT_NEAR(parts[1].FaceCount(), 20u, 4u);
    }
  }
}

TEST(ModelCodec, CarriesTheModelWholeAndRefusesCutBytes) {
  Model model;
  model.parts = {Cube(), Grid(2, 0)};
  model.facts = {"glTF2 Importer", 2, -1, true, 36, 4, 2};
  const std::string bytes = EncodeModel(model);
  Model back;
  ASSERT_TRUE(DecodeModel(bytes, back));
  ASSERT_EQ(back.parts.size(), 2u);
  EXPECT_EQ(back.parts[1].name, "grid");
  EXPECT_EQ(back.parts[1].indices, model.parts[1].indices);
  EXPECT_EQ(back.parts[0].vertices[7].z, 1);
  EXPECT_EQ(back.facts.format, "glTF2 Importer");
  EXPECT_EQ(back.facts.upAxisSign, -1);
  EXPECT_TRUE(back.facts.turnUndone);
  EXPECT_EQ(back.facts.droppedLines, 2u);
  for (const size_t cut : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(DecodeModel(bytes.substr(0, cut), back)) << cut;
  }
  EXPECT_FALSE(DecodeModel(bytes + "x", back));
}

TEST(UpAxis, FollowsTheFormatUnlessTold) {
  struct Case {
    const char* importer;
    int fbxAxis, fbxSign;
    bool turnUndone;
    UpAxis option;
    int axis, sign;
  };
  const Case cases[] = {
      {"Wavefront Object Importer", -1, 1, false, UpAxis::Guess, 1, 1},
      {"glTF2 Importer", -1, 1, false, UpAxis::Guess, 1, 1},
      {"Stereolithography (STL) Importer", -1, 1, false, UpAxis::Guess, 2, 1},
      {"Stanford Polygon Library (PLY) Importer", -1, 1, false, UpAxis::Guess, 2, 1},
      {"OFF Importer", -1, 1, false, UpAxis::Guess, 2, 1},
      {"Discreet 3DS Importer", -1, 1, true, UpAxis::Guess, 2, 1},
      {"Collada Importer", -1, 1, false, UpAxis::Guess, 1, 1},
      {"Autodesk FBX Importer", 2, -1, false, UpAxis::Guess, 2, -1},
      {"Autodesk FBX Importer", 1, 1, false, UpAxis::Guess, 1, 1},
      {"Wavefront Object Importer", -1, 1, false, UpAxis::Z, 2, 1},
      {"Stereolithography (STL) Importer", -1, 1, false, UpAxis::Y, 1, 1},
  };
  for (const Case& c : cases) {
    SourceFacts facts;
    facts.format = c.importer;
    facts.upAxis = c.fbxAxis;
    facts.upAxisSign = c.fbxSign;
    facts.turnUndone = c.turnUndone;
    const UpDirection up = GuessUp(facts, c.option);
    EXPECT_EQ(up.axis, c.axis) << c.importer;
    EXPECT_EQ(up.sign, c.sign) << c.importer;
  }
  // Each turn takes its up to +Z and keeps the winding (a rotation: the volume keeps its sign).
  for (const UpDirection up : {UpDirection{1, 1}, UpDirection{1, -1}, UpDirection{2, -1}}) {
    Model model;
    const double along = 3.0 * up.sign;
    model.parts = {Cube({0, up.axis == 1 ? along : 0, up.axis == 2 ? along : 0})};
    TurnUpToZ(model, up);
    double z = 0;
    for (const Position& p : model.parts[0].vertices) z += p.z / 8;
    EXPECT_DOUBLE_EQ(z, 3) << up.axis << " " << up.sign;
    EXPECT_GT(Volume(model.parts[0]), 0);
  }
}

}  // namespace
