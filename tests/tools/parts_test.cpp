// The converter's parts on small meshes of known shape: welding, winding, fitting to a
// capacity, the model's trip through the pipe, and the guess of the up axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <utility>

#include "tools/cluster.h"
#include "tools/model_codec.h"
#include "tools/outline.h"
#include "tools/simplify.h"
#include "tools/up_axis.h"
#include "tools/visibility.h"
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

// Winds one part alone as a model of its own.
Winding WindAlone(MeshPart& part) {
  std::vector<MeshPart> model = {part};
  const Winding winding = WindOutward(model);
  part = model[0];
  return winding;
}

TEST(Weld, JoinsSeparateTrianglesIntoTheClosedSurface) {
  MeshPart soup = Separated(Cube());
  ASSERT_EQ(soup.vertices.size(), 36u);
  EXPECT_EQ(Weld(soup), 0u);
  EXPECT_EQ(soup.vertices.size(), 8u);
  EXPECT_EQ(soup.FaceCount(), 12u);
  EXPECT_GT(Volume(soup), 0);
  EXPECT_EQ(WindAlone(soup).turned, 0u);  // closed and one way round: nothing to turn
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

TEST(Weld, LeavesAPartWithoutFacesEmpty) {
  MeshPart part{"p", {{0, 0, 0}, {1, 0, 0}}, {}};
  EXPECT_EQ(Weld(part), 0u);
  EXPECT_TRUE(part.vertices.empty());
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
    const Winding winding = WindAlone(cube);
    EXPECT_EQ(winding.turned, c.expectTurned) << c.what;
    EXPECT_EQ(winding.unsure, 0u) << c.what;
    const MeshPart outward = Cube();
    EXPECT_EQ(cube.indices, outward.indices) << c.what;
  }
}

// Every face of the part faces away from `centre`.
bool FacesAwayFrom(const MeshPart& part, const Position& centre) {
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const Position& a = part.vertices[part.indices[t]];
    const Position& b = part.vertices[part.indices[t + 1]];
    const Position& c = part.vertices[part.indices[t + 2]];
    const Position middle = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    if (DotOf(CrossOf(Minus(b, a), Minus(c, a)), Minus(middle, centre)) <= 0) return false;
  }
  return true;
}

MeshPart Without(MeshPart part, const std::vector<size_t>& faces) {
  std::vector<uint32_t> kept;
  for (size_t f = 0; f < part.FaceCount(); ++f) {
    if (std::find(faces.begin(), faces.end(), f) != faces.end()) continue;
    kept.insert(kept.end(), part.indices.begin() + f * 3, part.indices.begin() + f * 3 + 3);
  }
  part.indices = kept;
  return part;
}

TEST(WindOutward, WindsOpenAndSeparatePiecesOutwardToo) {
  MeshPart two = Cube();
  const MeshPart second = Cube({5, 0, 0});
  for (const uint32_t i : second.indices) two.indices.push_back(i + 8);
  two.vertices.insert(two.vertices.end(), second.vertices.begin(), second.vertices.end());
  for (size_t f = 12; f < 24; ++f) TurnOver(two, f);  // the second cube inside out
  EXPECT_EQ(WindAlone(two).turned, 12u);
  EXPECT_GT(Volume(two), 0);

  // Cubes with faces missing, turned every way: each comes out facing away from its centre.
  struct Case {
    const char* what;
    std::vector<size_t> missing, turned;
  };
  const Case cases[] = {
      {"one triangle missing, inside out", {5}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
      {"one triangle missing, mixed", {5}, {0, 3, 8}},
      {"open box, inside out", {6, 7}, {0, 1, 2, 3, 4, 5, 8, 9, 10, 11}},
      {"open box, mixed", {6, 7}, {1, 2, 10}},
      {"two opposite sides only, mixed", {4, 5, 6, 7, 8, 9, 10, 11}, {1}},
  };
  for (const Case& c : cases) {
    MeshPart cube = Cube();
    for (const size_t f : c.turned) TurnOver(cube, f);
    cube = Without(cube, c.missing);
    const Winding winding = WindAlone(cube);
    EXPECT_TRUE(FacesAwayFrom(cube, {0, 0, 0})) << c.what;
    EXPECT_EQ(winding.unsure, 0u) << c.what;
  }

  // A flat piece faces away from the model's centre, each face turned to run like the others:
  // a small triangle far above or below it moves the centre.
  for (const double side : {-5.0, 5.0}) {
    MeshPart grid = Grid(2, 0);
    TurnOver(grid, 3);
    const MeshPart far{
        "far", {{1, 1, 2 * side}, {1.1, 1, 2 * side}, {1, 1.1, 2 * side}}, {0, 1, 2}};
    std::vector<MeshPart> model = {grid, far};
    WindOutward(model);
    grid = model[0];
    MeshPart expected = Grid(2, 0);  // facing +z
    if (side > 0) {
      for (size_t f = 0; f < expected.FaceCount(); ++f) TurnOver(expected, f);
    }
    EXPECT_EQ(grid.indices, expected.indices) << side;
  }
}

// A strip of `segments` squares about the z axis with a half twist: one side only.
MeshPart MoebiusStrip(int segments) {
  MeshPart strip{"strip", {}, {}};
  const double pi = std::acos(-1.0);
  for (int i = 0; i < segments; ++i) {
    const double turn = 2 * pi * i / segments, twist = turn / 2;
    for (const double w : {-0.3, 0.3}) {
      const double r = 2 + w * std::cos(twist);
      strip.vertices.push_back({r * std::cos(turn), r * std::sin(turn), w * std::sin(twist)});
    }
  }
  for (int i = 0; i < segments; ++i) {
    const auto a = static_cast<uint32_t>(2 * i), b = a + 1;
    // Past the last segment the strip meets its start the other way up.
    const bool last = i == segments - 1;
    const uint32_t c = last ? 1 : a + 2, d = last ? 0 : a + 3;
    strip.indices.insert(strip.indices.end(), {a, c, d, a, d, b});
  }
  return strip;
}

TEST(WindOutward, CountsThePiecesThatCannotRunOneWay) {
  const MeshPart strip = MoebiusStrip(12);
  MeshPart twisted = strip;
  EXPECT_EQ(WindAlone(twisted).unsure, 24u);

  // A fin on one edge of a cube: that edge has three faces.
  MeshPart finned = Cube();
  finned.vertices.push_back({0, 3, 3});
  finned.indices.insert(finned.indices.end(), {6, 7, 8});  // on the edge from 6 to 7
  EXPECT_EQ(WindAlone(finned).unsure, 13u);

  // A clean piece beside them counts nothing.
  MeshPart cube = Cube();
  EXPECT_EQ(WindAlone(cube).unsure, 0u);
}

// Adds the triangle to the part as separate corners, turned to face along `out`.
void AddFacing(MeshPart& part, const Position& a, Position b, Position c, const Vector& out) {
  if (DotOf(CrossOf(Minus(b, a), Minus(c, a)), out) < 0) std::swap(b, c);
  for (const Position& p : {a, b, c}) {
    part.indices.push_back(static_cast<uint32_t>(part.vertices.size()));
    part.vertices.push_back(p);
  }
}

void AddQuadFacing(MeshPart& part, const Position& a, const Position& b, const Position& c,
                   const Position& d, const Vector& out) {
  AddFacing(part, a, b, c, out);
  AddFacing(part, a, c, d, out);
}

Position Between(const Position& a, const Position& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// A washer whose faces all face outward, and whose flat rings meet its walls in T-junctions:
// each ring has a vertex halfway along every edge it shares with a wall, which the wall does
// not have. Welded, the rings and the walls are four pieces that share no edge.
MeshPart CrackedWasher(int segments) {
  MeshPart washer{"washer", {}, {}};
  const double inner = 1, outer = 2, height = 0.6, pi = std::numbers::pi;
  const auto at = [&](double radius, int i, double z) {
    const double turn = 2 * pi * i / segments;
    return Position{radius * std::cos(turn), radius * std::sin(turn), z};
  };
  for (int i = 0; i < segments; ++i) {
    const double middle = 2 * pi * (i + 0.5) / segments;
    const Vector radial = {std::cos(middle), std::sin(middle), 0};
    AddQuadFacing(washer, at(outer, i, 0), at(outer, i + 1, 0), at(outer, i + 1, height),
                  at(outer, i, height), radial);
    AddQuadFacing(washer, at(inner, i, 0), at(inner, i + 1, 0), at(inner, i + 1, height),
                  at(inner, i, height), {-radial.x, -radial.y, 0});
    for (const double z : {0.0, height}) {
      const Vector up = {0, 0, z > 0 ? 1.0 : -1.0};
      const Position in0 = at(inner, i, z), in1 = at(inner, i + 1, z);
      const Position out0 = at(outer, i, z), out1 = at(outer, i + 1, z);
      const Position inMiddle = Between(in0, in1), outMiddle = Between(out0, out1);
      AddFacing(washer, in0, out0, outMiddle, up);
      AddFacing(washer, in0, outMiddle, inMiddle, up);
      AddFacing(washer, inMiddle, outMiddle, out1, up);
      AddFacing(washer, inMiddle, out1, in1, up);
    }
  }
  Weld(washer);
  return washer;
}

// A plate of 5 x 5 squares with two square holes, its faces outward; the holes' rims are an
// object of their own, which meets the plate along the holes' edges only.
std::vector<MeshPart> PlateWithHoles() {
  MeshPart plate{"plate", {}, {}}, rims{"rims", {}, {}};
  const double thick = 0.4;
  const auto hole = [](int i, int j) { return (i == 1 && j == 1) || (i == 3 && j == 2); };
  const auto corner = [](double x, double y, double z) { return Position{x, y, z}; };
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      if (hole(i, j)) {
        const double x0 = i, x1 = i + 1, y0 = j, y1 = j + 1;
        AddQuadFacing(rims, corner(x0, y0, 0), corner(x0, y1, 0), corner(x0, y1, thick),
                      corner(x0, y0, thick), {1, 0, 0});
        AddQuadFacing(rims, corner(x1, y0, 0), corner(x1, y1, 0), corner(x1, y1, thick),
                      corner(x1, y0, thick), {-1, 0, 0});
        AddQuadFacing(rims, corner(x0, y0, 0), corner(x1, y0, 0), corner(x1, y0, thick),
                      corner(x0, y0, thick), {0, 1, 0});
        AddQuadFacing(rims, corner(x0, y1, 0), corner(x1, y1, 0), corner(x1, y1, thick),
                      corner(x0, y1, thick), {0, -1, 0});
        continue;
      }
      for (const double z : {0.0, thick}) {
        AddQuadFacing(plate, corner(i, j, z), corner(i + 1, j, z), corner(i + 1, j + 1, z),
                      corner(i, j + 1, z), {0, 0, z > 0 ? 1.0 : -1.0});
      }
    }
  }
  for (int k = 0; k < 5; ++k) {
    AddQuadFacing(plate, corner(0, k, 0), corner(0, k + 1, 0), corner(0, k + 1, thick),
                  corner(0, k, thick), {-1, 0, 0});
    AddQuadFacing(plate, corner(5, k, 0), corner(5, k + 1, 0), corner(5, k + 1, thick),
                  corner(5, k, thick), {1, 0, 0});
    AddQuadFacing(plate, corner(k, 0, 0), corner(k + 1, 0, 0), corner(k + 1, 0, thick),
                  corner(k, 0, thick), {0, -1, 0});
    AddQuadFacing(plate, corner(k, 5, 0), corner(k + 1, 5, 0), corner(k + 1, 5, thick),
                  corner(k, 5, thick), {0, 1, 0});
  }
  Weld(plate);
  Weld(rims);
  return {plate, rims};
}

// Whether the ray from `from` along `along` crosses the triangle (Moeller and Trumbore).
bool Crosses(const Position& from, const Vector& along, const Position& a, const Position& b,
             const Position& c) {
  const Vector ab = Minus(b, a), ac = Minus(c, a);
  const Vector p = CrossOf(along, ac);
  const double det = DotOf(ab, p);
  if (std::fabs(det) < 1e-15) return false;
  const Vector s = Minus(from, a);
  const double u = DotOf(s, p) / det;
  if (u < 0 || u > 1) return false;
  const Vector q = CrossOf(s, ab);
  const double v = DotOf(along, q) / det;
  if (v < 0 || u + v > 1) return false;
  return DotOf(ac, q) / det > 0;
}

// Whether `p` lies inside the model's surface, whatever way its faces run: by the parity of the
// faces that rays from it cross, the majority of three rays along directions no fixture's face
// or edge lies along.
bool InsideByRays(const std::vector<MeshPart>& model, const Position& p) {
  const Vector rays[] = {{0.31, 0.52, 0.79}, {-0.63, 0.27, 0.41}, {0.12, -0.71, -0.36}};
  int inside = 0;
  for (const Vector& ray : rays) {
    int crossed = 0;
    for (const MeshPart& part : model) {
      for (size_t t = 0; t < part.indices.size(); t += 3) {
        crossed += Crosses(p, ray, part.vertices[part.indices[t]],
                           part.vertices[part.indices[t + 1]], part.vertices[part.indices[t + 2]])
                       ? 1
                       : 0;
      }
    }
    inside += crossed % 2;
  }
  return inside >= 2;
}

// The faces of `wound` (numbered through its parts) whose front is not outside the original
// model by the ray test, or whose back is not inside it.
std::vector<size_t> FacingInward(const std::vector<MeshPart>& wound,
                                 const std::vector<MeshPart>& original) {
  std::vector<size_t> wrong;
  size_t number = 0;
  for (const MeshPart& part : wound) {
    for (size_t t = 0; t < part.indices.size(); t += 3, ++number) {
      const Position& a = part.vertices[part.indices[t]];
      const Position& b = part.vertices[part.indices[t + 1]];
      const Position& c = part.vertices[part.indices[t + 2]];
      const Vector n = CrossOf(Minus(b, a), Minus(c, a));
      const double step = 1e-3 / std::sqrt(DotOf(n, n));
      const Position middle = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
      const Position front = {middle.x + n.x * step, middle.y + n.y * step, middle.z + n.z * step};
      const Position back = {middle.x - n.x * step, middle.y - n.y * step, middle.z - n.z * step};
      if (InsideByRays(original, front) || !InsideByRays(original, back)) wrong.push_back(number);
    }
  }
  return wrong;
}

// The part with copies of the faces listed, as they run, after its own.
MeshPart WithCopies(MeshPart part, const std::vector<size_t>& faces) {
  for (const size_t f : faces) {
    const uint32_t a = part.indices[f * 3], b = part.indices[f * 3 + 1],
                   c = part.indices[f * 3 + 2];
    part.indices.insert(part.indices.end(), {a, b, c});
  }
  return part;
}

// Every face of models whose pieces meet in cracks and T-junctions, or that repeat faces, ends
// facing outward by a ray test of the model; a face outward in the file is never turned.
TEST(WindOutward, DecidesTheOutsideByTheWholeModelThroughCracks) {
  std::vector<size_t> rings;  // the washer's ring faces, which follow each segment's four walls
  for (size_t f = 0; f < 12 * 8; ++f) rings.push_back((f / 8) * 12 + 4 + f % 8);
  struct Fixture {
    const char* what;
    std::vector<MeshPart> solid;
    std::vector<size_t> repeated;  // faces of the first part that the file has twice
  };
  const Fixture fixtures[] = {
      {"cracked washer", {CrackedWasher(24)}, {}},
      {"plate with holes", PlateWithHoles(), {}},
      {"cracked washer with its rings twice", {CrackedWasher(12)}, rings},
  };
  struct Turning {
    const char* what;
    std::function<bool(size_t)> turn;  // which faces the file has turned over
  };
  const Turning turnings[] = {
      {"as made", [](size_t) { return false; }},
      {"mixed", [](size_t f) { return f % 3 == 1 || f % 7 == 0; }},
      {"inside out", [](size_t) { return true; }},
  };
  for (const Fixture& fixture : fixtures) {
    ASSERT_TRUE(FacingInward(fixture.solid, fixture.solid).empty()) << fixture.what;
    std::vector<MeshPart> outward = fixture.solid;
    outward[0] = WithCopies(outward[0], fixture.repeated);
    for (const Turning& turning : turnings) {
      std::vector<MeshPart> model = fixture.solid;
      size_t number = 0;
      for (MeshPart& part : model) {
        for (size_t f = 0; f < part.FaceCount(); ++f, ++number) {
          if (turning.turn(number)) TurnOver(part, f);
        }
      }
      model[0] = WithCopies(model[0], fixture.repeated);
      size_t turnedInFile = 0;
      for (size_t k = 0; k < model.size(); ++k) {
        for (size_t f = 0; f < model[k].FaceCount(); ++f)
          turnedInFile += model[k].indices[f * 3 + 1] != outward[k].indices[f * 3 + 1] ? 1 : 0;
      }
      const Winding winding = WindOutward(model);
      const std::string what = std::string(fixture.what) + ", " + turning.what;
      EXPECT_EQ(FacingInward(model, fixture.solid), std::vector<size_t>()) << what;
      EXPECT_EQ(winding.turned, turnedInFile) << what;
      for (size_t k = 0; k < model.size(); ++k)
        EXPECT_EQ(model[k].indices, outward[k].indices) << what;
    }
  }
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

TEST(FitCapacity, SharesByWhatShowsAndKeepsWholeThePartsThatFit) {
  // A large floor of two faces beside a fine, small grid: the floor stays whole and the grid
  // takes the rest of the budget.
  MeshPart floor{
      "floor", {{-50, -50, -1}, {50, -50, -1}, {50, 50, -1}, {-50, 50, -1}}, {0, 1, 2, 2, 3, 0}};
  std::vector<MeshPart> scene = {Grid(30, 0), floor};
  const Fit fit = FitCapacity(scene, 870, 300);
  ASSERT_EQ(scene.size(), 2u);
  EXPECT_TRUE(fit.droppedParts.empty());
  EXPECT_EQ(scene[1].indices, floor.indices);
  EXPECT_GE(scene[0].FaceCount() + 2, 300u * 95 / 100);
  EXPECT_LE(scene[0].FaceCount() + 2, 300u);

  // Many tiny objects are joined, into one or into boxes beside the few kept as themselves; a
  // few are joined into one when asked, and none is kept apart then.
  struct Case {
    size_t cubes;
    bool join;
    size_t least;  // the fewest of them joined
  };
  for (const Case c : {Case{400, false, 399}, Case{3, true, 3}}) {
    std::vector<MeshPart> cubes;
    for (size_t i = 0; i < c.cubes; ++i)
      cubes.push_back(Cube({3.0 * static_cast<double>(i), 0, 0}));
    const Fit joined = FitCapacity(cubes, 870, 30, c.join);
    EXPECT_GE(joined.joinedParts, c.least) << c.cubes;
    EXPECT_EQ(joined.joinedParts + joined.keptParts, c.cubes) << c.cubes;
    EXPECT_EQ(cubes.size(), 1 + joined.keptParts) << c.cubes;
    size_t faces = 0;
    for (const MeshPart& part : cubes) faces += part.FaceCount();
    EXPECT_LE(faces, 30u);
    EXPECT_GT(faces, 0u);
  }
}

// A sphere of radius 10 in `rings` rings of `2 * rings` quads, anticlockwise seen from outside.
MeshPart Sphere(int rings) {
  MeshPart sphere{"sphere", {}, {}};
  const int around = 2 * rings;
  for (int r = 0; r <= rings; ++r) {
    const double polar = std::numbers::pi * r / rings;
    // The poles exactly, so that their rings weld into one vertex each.
    const double ring = r == 0 || r == rings ? 0 : 10 * std::sin(polar);
    for (int a = 0; a < around; ++a) {
      const double turn = 2 * std::numbers::pi * a / around;
      sphere.vertices.push_back(
          {ring * std::cos(turn), ring * std::sin(turn), r == rings ? -10 : 10 * std::cos(polar)});
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int a = 0; a < around; ++a) {
      const auto v = static_cast<uint32_t>(r * around + a);
      const auto right = static_cast<uint32_t>(r * around + (a + 1) % around);
      sphere.indices.insert(sphere.indices.end(), {v, v + around, right + around});
      sphere.indices.insert(sphere.indices.end(), {v, right + around, right});
    }
  }
  Weld(sphere);  // the poles' rings become one vertex each
  return sphere;
}

// Two large spheres beside a heap of 400 tiny cubes that cannot keep a face each: the spheres
// are kept as themselves, with their names, and the heap becomes boxes around groups of its
// cubes, rather than the spheres sharing the budget alone (the heap dropped) or everything
// joined. Every object is said: kept, in a box or dropped.
TEST(FitCapacity, KeepsWholeTheObjectsThatShowTheMostAmongManyTinyOnes) {
  std::vector<MeshPart> scene;
  for (const double x : {-15.0, 15.0}) {
    MeshPart sphere = Sphere(12);
    sphere.name = x < 0 ? "left" : "right";
    for (Position& p : sphere.vertices) p.x += x;
    scene.push_back(sphere);
  }
  for (int i = 0; i < 400; ++i) {
    MeshPart cube = Cube();
    cube.name = "cube" + std::to_string(i);
    // Half the size, close together in a heap 12 across above the spheres.
    for (Position& p : cube.vertices) {
      p = {(p.x / 3 + i % 8) * 1.5 - 6, (p.y / 3 + i / 8 % 8) * 1.5 - 6,
           (p.z / 3 + i / 64) * 1.5 + 12};
    }
    scene.push_back(cube);
  }
  const std::vector<MeshPart> original = scene;
  const ViewFrame frame = FrameAround(original);
  const Fit fit = FitCapacity(scene, 870, 300);
  size_t faces = 0;
  for (const MeshPart& part : scene) faces += part.FaceCount();
  EXPECT_LE(faces, 300u);
  EXPECT_GE(fit.keptParts, 2u);
  ASSERT_GE(scene.size(), 3u);
  EXPECT_EQ(scene[0].name, "left");
  EXPECT_EQ(scene[1].name, "right");
  EXPECT_TRUE(fit.grouped);
  EXPECT_EQ(fit.keptParts + fit.joinedParts + fit.droppedParts.size(), original.size());
  // The heap shows: what is kept looks like the scene from all round.
  EXPECT_GT(Agreement(OutlineOf(scene, frame), OutlineOf(original, frame)), 0.9);
}

TEST(FitCapacity, GivesBackTheVolumeSimplifyingTakes) {
  // Kept to 60 faces of its own vertices, a sphere encloses about four fifths of its volume.
  std::vector<MeshPart> parts = {Sphere(40)};
  const double before = Volume(parts[0]);
  FitCapacity(parts, 870, 60);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_LE(parts[0].FaceCount(), 60u);
  EXPECT_NEAR(Volume(parts[0]) / before, 1.0, 0.02);
}

// The cube of side 2 about the origin, each side an n x n grid of squares, anticlockwise seen
// from outside, welded.
MeshPart FineCube(int n) {
  MeshPart cube{"cube", {}, {}};
  // Each side: its normal, and two axes whose cross product is the normal.
  const Vector sides[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const auto& [normal, u, v] : sides) {
    const auto base = static_cast<uint32_t>(cube.vertices.size());
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        const double a = -1 + 2.0 * i / n, b = -1 + 2.0 * j / n;
        cube.vertices.push_back({normal.x + a * u.x + b * v.x, normal.y + a * u.y + b * v.y,
                                 normal.z + a * u.z + b * v.z});
      }
    }
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<uint32_t>(base + j * (n + 1) + i);
        const auto above = static_cast<uint32_t>(k + n + 1);
        cube.indices.insert(cube.indices.end(), {k, k + 1, above + 1, above + 1, above, k});
      }
    }
  }
  Weld(cube);
  return cube;
}

TEST(Cluster, KeepsEdgesAndCornersWhereTheyWere) {
  // Clustered to a tenth of its faces, the cube's vertices stay on its sides and its corners
  // stay: each cell's vertex goes where the planes of its faces meet, not to their mean.
  const MeshPart cube = FineCube(10);
  ASSERT_EQ(cube.FaceCount(), 1200u);
  const Clustering clustered = Cluster(cube, 120);
  EXPECT_LE(clustered.part.FaceCount(), 120u);
  EXPECT_GE(clustered.part.FaceCount(), 60u);
  size_t corners = 0;
  for (const Position& p : clustered.part.vertices) {
    const double farthest = std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    EXPECT_NEAR(farthest, 1, 1e-5);
    corners += std::abs(p.x) + std::abs(p.y) + std::abs(p.z) > 3 - 1e-5 ? 1 : 0;
  }
  EXPECT_EQ(corners, 8u);
  EXPECT_GT(clustered.error, 0);
  EXPECT_LT(clustered.error, 0.5);  // no vertex moves farther than half the cube
}

TEST(KeepWhatShows, DropsTheFacesNoViewSees) {
  // A cube inside a larger one goes whole; of two cubes side by side, the squares where they
  // touch go.
  MeshPart outer = Cube();
  outer.name = "outer";
  for (Position& p : outer.vertices) p = {p.x * 3, p.y * 3, p.z * 3};
  std::vector<MeshPart> nested = {outer, Cube()};
  const Hidden inside = KeepWhatShows(nested);
  EXPECT_EQ(inside.faces, 12u);
  EXPECT_EQ(inside.parts, (std::vector<std::string>{"cube"}));
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].indices, outer.indices);

  // Faces smaller than the views' pixels are seen as their surface is: of a finely divided
  // cube 30 pixels wide against a large one, every face of the five free sides stays, and the
  // side that touches the large one goes.
  MeshPart large = Cube();
  for (Position& p : large.vertices) p = {p.x * 100, p.y * 100, p.z * 100};
  MeshPart small = FineCube(40);
  for (Position& p : small.vertices) p = {p.x * 10 + 110, p.y * 10, p.z * 10};
  std::vector<MeshPart> beside = {large, small};
  const Hidden facing = KeepWhatShows(beside);
  ASSERT_EQ(beside.size(), 2u);
  size_t free = 0;
  for (size_t t = 0; t < beside[1].indices.size(); t += 3) {
    const double x = beside[1].vertices[beside[1].indices[t]].x +
                     beside[1].vertices[beside[1].indices[t + 1]].x +
                     beside[1].vertices[beside[1].indices[t + 2]].x;
    free += x > 3 * 100.01 ? 1 : 0;
  }
  EXPECT_EQ(free, 5u * 3200);
  EXPECT_GE(facing.faces, 3200u * 7 / 10);

  std::vector<MeshPart> touching = {Cube(), Cube({2, 0, 0})};
  const Hidden between = KeepWhatShows(touching);
  EXPECT_EQ(between.faces, 4u);
  EXPECT_TRUE(between.parts.empty());
  ASSERT_EQ(touching.size(), 2u);
  EXPECT_EQ(touching[0].FaceCount() + touching[1].FaceCount(), 20u);
}

TEST(Outline, AgreesWithItselfAndMeasuresWhatDiffers) {
  const std::vector<MeshPart> cube = {Cube()};
  const ViewFrame frame = FrameAround(cube);
  EXPECT_DOUBLE_EQ(frame.radius, std::sqrt(3.0));
  const Outline outline = OutlineOf(cube, frame);
  EXPECT_EQ(Agreement(outline, outline), 1);
  // Nine tenths of the size in every direction: about 0.81 of the picture from everywhere.
  MeshPart smaller = Cube();
  for (Position& p : smaller.vertices) p = {p.x * 0.9, p.y * 0.9, p.z * 0.9};
  EXPECT_NEAR(Agreement(OutlineOf({smaller}, frame), outline), 0.81, 0.02);
}

TEST(Joined, DropsTheFacesWhereSolidsTouch) {
  // Two cubes side by side: the square between them is the inside of the block they make.
  const MeshPart block = Joined({Cube(), Cube({2, 0, 0})});
  EXPECT_EQ(block.FaceCount(), 20u);
  EXPECT_EQ(block.vertices.size(), 12u);
  EXPECT_GT(Volume(block), 0);
  // The same cube twice is one cube.
  EXPECT_EQ(Joined({Cube(), Cube()}).FaceCount(), 12u);
}

TEST(ModelCodec, CarriesTheModelWholeAndRefusesCutBytes) {
  Model model;
  model.parts = {Cube(), Grid(2, 0)};
  model.facts = {"glTF2 Importer", 2, -1, true, true, 36, 4, 2, {"refers to a.png: skipped", ""}};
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
  EXPECT_TRUE(back.facts.exact);
  EXPECT_EQ(back.facts.droppedLines, 2u);
  EXPECT_EQ(back.facts.notes, model.facts.notes);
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
