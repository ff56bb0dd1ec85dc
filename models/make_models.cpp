// Writes the bundled sample meshes as 3D Studio ASCII exports, and checks written ones.
//
//   make_models DIR             writes every model into DIR, byte for byte the same on every run
//   make_models --fixtures DIR  writes the generated test fixtures (tests/data) into DIR
//   make_models --check DIR     reads the models in DIR back and checks their counts and winding
//   make_models --check-fixtures DIR  the same for the generated fixtures, which need not fit
//
// Winding. The viewer reads a face A, B, C as front-facing when its screen points run clockwise
// (screen y grows downward), and takes (C - B) x (A - B) as its normal. Tiny example: on screen
// A = (0,0), B = (4,0), C = (0,4) runs clockwise, and (C - B) x (A - B) = (-4,4,0) x (-4,0,0)
// = (0,0,16) points along +z, at the viewer. So a face is front-facing exactly when that normal
// points toward the eye. Preparing the mesh only centres it, scales it and turns it half a turn
// about X, none of which changes handedness, so it suffices that in the file's own coordinates
// (C - B) x (A - B), which equals (B - A) x (C - A), points out of the solid: every face runs
// anticlockwise seen from outside. The check proves that for every block: each edge is used once
// in each direction (a closed surface wound one way), and the signed volume is positive (that
// one way is outward).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mesh/asc_loader.h"
#include "mesh/asc_writer.h"

namespace {

// The vertices and faces polivista, the smaller edition, holds: the models must fit it.
constexpr int PolivistaCapacity = POLIVISTA_CAPACITY;

using Vec3 = AscVertex;
using Tri = AscFace;
using Block = AscBlock;

Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double s, Vec3 a) {
  return {s * a.x, s * a.y, s * a.z};
}
double Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalized(Vec3 a) {
  return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// A quad a, b, c, d, anticlockwise seen from outside, as two triangles with the same winding.
void AddQuad(Block& block, int a, int b, int c, int d) {
  block.faces.push_back({a, b, c, true, true, false});
  block.faces.push_back({c, d, a, true, true, false});
}

// Vertex i is the corner with +x when bit 0 of i is set, +y for bit 1, +z for bit 2.
Block MakeBox(const std::string& name, Vec3 centre, double half) {
  Block box{name, {}, {}};
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half};
    box.vertices.push_back(centre + corner);
  }
  AddQuad(box, 0, 4, 6, 2);  // -x
  AddQuad(box, 1, 3, 7, 5);  // +x
  AddQuad(box, 0, 1, 5, 4);  // -y
  AddQuad(box, 2, 6, 7, 3);  // +y
  AddQuad(box, 0, 2, 3, 1);  // -z
  AddQuad(box, 4, 5, 7, 6);  // +z
  return box;
}

// A square pyramid with its apex toward +y, which the viewer shows upward.
Block MakePyramid(const std::string& name, Vec3 centre, double half) {
  Block pyramid{name, {}, {}};
  for (int i = 0; i < 4; ++i) {
    Vec3 corner{i & 1 ? half : -half, -half, i & 2 ? half : -half};
    pyramid.vertices.push_back(centre + corner);
  }
  pyramid.vertices.push_back(centre + Vec3{0.0, half, 0.0});
  AddQuad(pyramid, 0, 1, 3, 2);  // base, seen from below
  pyramid.faces.push_back({0, 4, 1});
  pyramid.faces.push_back({1, 4, 3});
  pyramid.faces.push_back({3, 4, 2});
  pyramid.faces.push_back({2, 4, 0});
  return pyramid;
}

// The vertex halfway along edge a-b pushed out to the sphere, made once and shared by the two
// triangles of the edge.
int Midpoint(Block& sphere, std::map<std::pair<int, int>, int>& made, int a, int b, double radius) {
  const std::pair<int, int> edge{std::min(a, b), std::max(a, b)};
  auto found = made.find(edge);
  if (found != made.end()) return found->second;
  const Vec3 middle = 0.5 * (sphere.vertices[a] + sphere.vertices[b]);
  sphere.vertices.push_back(radius * Normalized(middle));
  const int index = static_cast<int>(sphere.vertices.size()) - 1;
  made.emplace(edge, index);
  return index;
}

// Each subdivision splits every triangle into four, keeping its winding.
void Subdivide(Block& sphere, double radius) {
  std::map<std::pair<int, int>, int> made;
  std::vector<Tri> split;
  for (const Tri& t : sphere.faces) {
    const int ab = Midpoint(sphere, made, t.a, t.b, radius);
    const int bc = Midpoint(sphere, made, t.b, t.c, radius);
    const int ca = Midpoint(sphere, made, t.c, t.a, radius);
    split.push_back({t.a, ab, ca});
    split.push_back({t.b, bc, ab});
    split.push_back({t.c, ca, bc});
    split.push_back({ab, bc, ca});
  }
  sphere.faces = std::move(split);
}

// Starts from the twelve corners of an icosahedron and its twenty faces, anticlockwise from
// outside.
Block MakeIcosphere(const std::string& name, double radius, int subdivisions) {
  const double g = std::numbers::phi;
  const Vec3 corners[12] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                            {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                            {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
  const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                            {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                            {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                            {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  Block sphere{name, {}, {}};
  for (const Vec3& corner : corners) sphere.vertices.push_back(radius * Normalized(corner));
  for (const auto& f : faces) sphere.faces.push_back({f[0], f[1], f[2]});
  for (int i = 0; i < subdivisions; ++i) Subdivide(sphere, radius);
  return sphere;
}

// The (p, q) torus knot: p turns about the z axis while it winds q times around a ring of
// radius ring at distance centre from the axis. With q = 0 it is a plain circle.
struct TorusKnot {
  int p, q;
  double centre, ring;
};

struct CurvePoint {
  Vec3 position, velocity;
};

CurvePoint Evaluate(const TorusKnot& k, double t) {
  const double cp = std::cos(k.p * t), sp = std::sin(k.p * t);
  const double cq = std::cos(k.q * t), sq = std::sin(k.q * t);
  const double rho = k.centre + k.ring * cq;
  const double rho1 = -k.ring * k.q * sq;
  return {{rho * cp, rho * sp, k.ring * sq},
          {rho1 * cp - k.p * rho * sp, rho1 * sp + k.p * rho * cp, k.ring * k.q * cq}};
}

// A tube of the given radius around the closed curve: `segments` rings of `sides` vertices,
// each ring in the plane across the curve. Vertex j of ring i is i * sides + j, and vertex 0 of
// a ring lies on the side away from the z axis, so the tube does not twist along the curve.
Block MakeTube(const std::string& name, const TorusKnot& curve, int segments, int sides,
               double radius) {
  Block tube{name, {}, {}};
  for (int i = 0; i < segments; ++i) {
    const CurvePoint c = Evaluate(curve, 2.0 * std::numbers::pi * i / segments);
    const Vec3 t = Normalized(c.velocity);
    const Vec3 away{c.position.x, c.position.y, 0.0};
    const Vec3 n = Normalized(away - Dot(away, t) * t);
    const Vec3 b = Cross(t, n);
    for (int j = 0; j < sides; ++j) {
      const double s = 2.0 * std::numbers::pi * j / sides;
      tube.vertices.push_back(c.position + radius * (std::cos(s) * n + std::sin(s) * b));
    }
  }
  // Around the ring, then along the curve: (around) x (along) points out of the tube.
  for (int i = 0; i < segments; ++i) {
    const int ring = i * sides, next = (i + 1) % segments * sides;
    for (int j = 0; j < sides; ++j) {
      const int k = (j + 1) % sides;
      AddQuad(tube, ring + j, ring + k, next + k, next + j);
    }
  }
  return tube;
}

// The models. Their size is of no account: the viewer fits every mesh to the screen.
std::vector<Block> Cube() {
  return {MakeBox("Cubo", {0, 0, 0}, 50)};
}
std::vector<Block> Icosphere() {
  return {MakeIcosphere("Icosfera", 100, 2)};
}
std::vector<Block> Torus() {
  return {MakeTube("Toro", {1, 0, 100, 0}, 29, 15, 40)};
}
std::vector<Block> Knot() {
  return {MakeTube("Nudo", {2, 3, 80, 40}, 72, 6, 20)};
}
std::vector<Block> TwoBlocks() {
  return {MakeBox("Cubo", {-70, 0, 0}, 40), MakePyramid("Piramide", {70, 0, 0}, 40)};
}

// Fixtures of the tests, shaped as real exports are and the models are not.
// 31 objects, boxes and pyramids of several sizes on a grid, most names used many times over,
// each object with its own vertex numbers from 0.
std::vector<Block> RepeatedNames() {
  std::vector<Block> blocks;
  for (int i = 0; i < 31; ++i) {
    const int column = i % 8;
    const int row = i / 8;
    const Vec3 centre{column * 200.0 - 700.0, row * 200.0 - 300.0, (i % 3) * 20.0};
    const double half = 20.0 + (i % 5) * 5.0;
    blocks.push_back(i % 2 == 0 ? MakeBox("Caja", centre, half)
                                : MakePyramid(i == 1 ? "Tejado" : "Piramide", centre, half));
  }
  return blocks;
}
// A torus of 31 rings of 30 vertices, more than either edition holds. Its faces start with the
// ring that closes it, whose faces name the last vertices: they are the first faces read and
// the ones that the capacities drop.
std::vector<Block> BeyondTheCapacities() {
  Block torus = MakeTube("Toro", {1, 0, 100, 0}, 31, 30, 40);
  std::rotate(torus.faces.begin(), torus.faces.end() - 2 * 30, torus.faces.end());
  return {torus};
}

struct Model {
  const char* file;
  std::vector<Block> (*make)();
  int vertices, faces;  // totals over all blocks, what the check expects
};

const Model Models[] = {
    {"cubo.asc", Cube, 8, 12},
    {"icosfera.asc", Icosphere, 162, 320},
    {"toro.asc", Torus, 435, 870},
    {"nudo.asc", Knot, 432, 864},
    {"dos-bloques.asc", TwoBlocks, 13, 18},
};

const Model Fixtures[] = {
    {"objetos-repetidos.asc", RepeatedNames, 16 * 8 + 15 * 5, 16 * 12 + 15 * 6},
    {"demasiados-vertices.asc", BeyondTheCapacities, 930, 1860},
};

// ---- Writing ----

bool WriteModel(const std::filesystem::path& dir, const Model& model) {
  std::ofstream out(dir / model.file, std::ios::binary);
  out << AscText(model.make());
  out.close();
  return !out.fail();
}

template <size_t N>
int WriteAll(const std::filesystem::path& dir, const Model (&models)[N]) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  for (const Model& model : models) {
    if (!WriteModel(dir, model)) {
      std::fprintf(stderr, "make_models: cannot write %s\n", (dir / model.file).c_str());
      return 1;
    }
  }
  return 0;
}

// ---- Checking ----

struct Problems {
  std::string file;
  int count = 0;
  void Report(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    ++count;
  }
};

// Every line of the file must end in CR LF; false when it cannot be read or is empty.
bool CheckLineEnds(const std::filesystem::path& path, Problems& problems) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  size_t lines = 0;
  for (std::string line; std::getline(text, line);) {
    ++lines;
    if (line.empty() || line.back() != '\r' || text.eof()) {
      problems.Report("line " + std::to_string(lines) + " does not end in CR LF");
    }
  }
  if (lines == 0) problems.Report("cannot be read or is empty");
  return lines > 0;
}

// Reads the blocks back with the programs' loader, in its unbounded build: each block's faces
// over its own vertices, counted from 0, as they are written.
std::vector<Block> LoadBlocks(const std::filesystem::path& path, Problems& problems) {
  const auto mesh = std::make_unique<MeshObject>();
  std::vector<AscBlockRead> read;
  LoadAsc(path.c_str(), *mesh, false, &read);
  std::vector<Block> blocks;
  for (const AscBlockRead& r : read) {
    Block block{r.name, {}, {}};
    for (int i = r.firstVertex; i <= r.lastVertex; ++i) {
      const Point3D& v = mesh->vertices[i];
      block.vertices.push_back({v.x, v.y, v.z});
    }
    for (int i = r.firstFace; i <= r.lastFace; ++i) {
      const FaceRec& f = mesh->faces[i];
      block.faces.push_back(
          {f.idx[1] - r.firstVertex, f.idx[2] - r.firstVertex, f.idx[3] - r.firstVertex});
    }
    if (static_cast<int>(block.vertices.size()) != r.declaredVertices ||
        static_cast<int>(block.faces.size()) != r.declaredFaces) {
      problems.Report("block " + std::to_string(blocks.size()) +
                      " differs from its declared counts");
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Closed, wound one way, outward (see the top of this file), with no face of zero area.
void CheckWinding(const Block& block, Problems& problems) {
  const int n = static_cast<int>(block.vertices.size());
  std::map<std::pair<int, int>, int> edges;
  double volume = 0.0;
  for (const Tri& f : block.faces) {
    if (f.a < 0 || f.a >= n || f.b < 0 || f.b >= n || f.c < 0 || f.c >= n) {
      problems.Report("a face names a vertex outside its block");
      return;
    }
    const Vec3 a = block.vertices[f.a], b = block.vertices[f.b], c = block.vertices[f.c];
    const Vec3 normal = Cross(c - b, a - b);
    if (Dot(normal, normal) < 1e-12) problems.Report("a face has no area");
    volume += Dot(a, normal);
    ++edges[{f.a, f.b}];
    ++edges[{f.b, f.c}];
    ++edges[{f.c, f.a}];
  }
  for (const auto& [edge, uses] : edges) {
    auto back = edges.find({edge.second, edge.first});
    if (uses != 1 || back == edges.end() || back->second != 1) {
      problems.Report("surface not closed or not wound one way at edge " +
                      std::to_string(edge.first) + "-" + std::to_string(edge.second));
      return;
    }
  }
  if (volume <= 0.0) problems.Report("faces wound inward");
}

// A model must fit polivista; a fixture may be larger.
int CheckModel(const std::filesystem::path& dir, const Model& model, bool mustFit) {
  Problems problems{model.file};
  int vertices = 0, faces = 0;
  const std::filesystem::path path = dir / model.file;
  const std::vector<Block> blocks =
      CheckLineEnds(path, problems) ? LoadBlocks(path, problems) : std::vector<Block>();
  for (const Block& block : blocks) {
    vertices += static_cast<int>(block.vertices.size());
    faces += static_cast<int>(block.faces.size());
    CheckWinding(block, problems);
  }
  if (vertices != model.vertices || faces != model.faces) {
    problems.Report(std::to_string(vertices) + " vertices and " + std::to_string(faces) +
                    " faces, expected " + std::to_string(model.vertices) + " and " +
                    std::to_string(model.faces));
  }
  if (mustFit && (vertices > PolivistaCapacity || faces > PolivistaCapacity)) {
    problems.Report("too big for polivista");
  }
  if (problems.count == 0) std::printf("%s: %d vertices, %d faces\n", model.file, vertices, faces);
  return problems.count;
}

template <size_t N>
int CheckAll(const std::filesystem::path& dir, const Model (&models)[N], bool mustFit) {
  int problems = 0;
  for (const Model& model : models) problems += CheckModel(dir, model, mustFit);
  return problems == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string option = argc == 3 ? argv[1] : "";
  if (argc == 2) return WriteAll(argv[1], Models);
  if (option == "--fixtures") return WriteAll(argv[2], Fixtures);
  if (option == "--check") return CheckAll(argv[2], Models, true);
  if (option == "--check-fixtures") return CheckAll(argv[2], Fixtures, false);
  std::fprintf(stderr,
               "Usage: make_models [--fixtures] DIR | make_models --check[-fixtures] DIR\n");
  return 2;
}
