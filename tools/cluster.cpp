#include "tools/cluster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tools/weld.h"

namespace {

// Finest grid tried, in cells across the part's largest extent.
constexpr int FinestGrid = 2048;
// The face count does not always grow with the grid: past the finest grid a search finds,
// this many finer ones are tried too.
constexpr int FinerTries = 8;
// How far, in cells, a vertex placed by its quadric may lie from the cell's vertices' mean.
constexpr double FarthestShift = 1.5;
// The weight of the mean against the faces' planes in placing a cell's vertex.
constexpr double MeanPull = 1e-6;

// The sum of squared distances to planes, as the 4 x 4 symmetric matrix of the plane
// equations (xx, xy, xz, yy, yz, zz, x, y, z, 1), each plane weighted by its face's area.
struct Quadric {
  std::array<double, 10> m{};

  void AddPlane(const Vector& n, double d, double weight) {
    const std::array<double, 10> terms = {n.x * n.x, n.x * n.y, n.x * n.z, n.y * n.y, n.y * n.z,
                                          n.z * n.z, n.x * d,   n.y * d,   n.z * d,   d * d};
    for (size_t i = 0; i < m.size(); ++i) m[i] += weight * terms[i];
  }
};

// The point of least quadric, where the planes fix one.
bool LeastPoint(const Quadric& q, Position& point) {
  const auto& m = q.m;
  const double c00 = m[3] * m[5] - m[4] * m[4], c01 = m[2] * m[4] - m[1] * m[5],
               c02 = m[1] * m[4] - m[2] * m[3];
  const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  const double trace = m[0] + m[3] + m[5];
  if (!(std::abs(det) > 1e-12 * trace * trace * trace)) return false;
  const double c11 = m[0] * m[5] - m[2] * m[2], c12 = m[1] * m[2] - m[0] * m[4],
               c22 = m[0] * m[3] - m[1] * m[1];
  const double b0 = -m[6], b1 = -m[7], b2 = -m[8];
  point = {(c00 * b0 + c01 * b1 + c02 * b2) / det, (c01 * b0 + c11 * b1 + c12 * b2) / det,
           (c02 * b0 + c12 * b1 + c22 * b2) / det};
  return true;
}

// The cell of every vertex on a grid of `cells` across the part's largest extent, numbered in
// order of first use.
struct Grid {
  std::vector<uint32_t> cellOf;
  size_t cells = 0;
  double cellSize = 0;
};

Grid GridOf(const MeshPart& part, int cells) {
  Box box;
  box.Take(part);
  const Position& low = box.low;
  const double extent = box.LargestSide();
  Grid grid;
  grid.cellSize = extent > 0 ? extent / cells : 1;
  const auto index = [&](double v, double from) {
    return std::min<uint64_t>(static_cast<uint64_t>((v - from) / grid.cellSize),
                              static_cast<uint64_t>(cells - 1));
  };
  std::unordered_map<uint64_t, uint32_t> numbers;
  numbers.reserve(part.vertices.size());
  grid.cellOf.reserve(part.vertices.size());
  for (const Position& p : part.vertices) {
    const uint64_t key = index(p.x, low.x) << 42 | index(p.y, low.y) << 21 | index(p.z, low.z);
    grid.cellOf.push_back(
        numbers.emplace(key, static_cast<uint32_t>(numbers.size())).first->second);
  }
  grid.cells = numbers.size();
  return grid;
}

// The faces left on the grid: those with corners in three cells, each once, as they run.
std::vector<std::array<uint32_t, 3>> FacesLeft(const MeshPart& part, const Grid& grid) {
  std::vector<std::array<uint32_t, 3>> faces;
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const uint32_t a = grid.cellOf[part.indices[t]], b = grid.cellOf[part.indices[t + 1]],
                   c = grid.cellOf[part.indices[t + 2]];
    if (a == b || b == c || c == a) continue;
    // Turned to start at the least, so that the same face the same way round is one key.
    faces.push_back(a < b && a < c ? std::array{a, b, c}
                    : b < c        ? std::array{b, c, a}
                                   : std::array{c, a, b});
  }
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

// Each cell's vertex: the point of least quadric of its faces' planes, or the mean of its
// vertices where the planes do not fix one near it.
std::vector<Position> CellVertices(const MeshPart& part, const Grid& grid) {
  std::vector<Quadric> quadrics(grid.cells);
  std::vector<Position> mean(grid.cells, Position{0, 0, 0});
  std::vector<double> count(grid.cells, 0);
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    const Position& p = part.vertices[i];
    Position& m = mean[grid.cellOf[i]];
    m = {m.x + p.x, m.y + p.y, m.z + p.z};
    ++count[grid.cellOf[i]];
  }
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const Position& a = part.vertices[part.indices[t]];
    const Vector normal = CrossOf(Minus(part.vertices[part.indices[t + 1]], a),
                                  Minus(part.vertices[part.indices[t + 2]], a));
    const double twiceArea = std::hypot(normal.x, normal.y, normal.z);
    if (twiceArea == 0) continue;
    const Vector n = {normal.x / twiceArea, normal.y / twiceArea, normal.z / twiceArea};
    const double d = -DotOf(n, {a.x, a.y, a.z});
    for (size_t k = 0; k < 3; ++k)
      quadrics[grid.cellOf[part.indices[t + k]]].AddPlane(n, d, twiceArea);
  }
  std::vector<Position> vertices(grid.cells);
  const double reach = FarthestShift * grid.cellSize;
  for (size_t c = 0; c < grid.cells; ++c) {
    const Position m = {mean[c].x / count[c], mean[c].y / count[c], mean[c].z / count[c]};
    // Planes through the mean, weighed a millionth, pick the point nearest the mean where the
    // faces' planes leave a line or a plane of least points (along an edge, on a flat side).
    Quadric q = quadrics[c];
    const double pull = MeanPull * (q.m[0] + q.m[3] + q.m[5]);
    q.AddPlane({1, 0, 0}, -m.x, pull);
    q.AddPlane({0, 1, 0}, -m.y, pull);
    q.AddPlane({0, 0, 1}, -m.z, pull);
    Position point;
    const bool fixed = LeastPoint(q, point) && std::abs(point.x - m.x) <= reach &&
                       std::abs(point.y - m.y) <= reach && std::abs(point.z - m.z) <= reach;
    vertices[c] = fixed ? point : m;
  }
  return vertices;
}

size_t FacesOnGrid(const MeshPart& part, int cells) {
  return FacesLeft(part, GridOf(part, cells)).size();
}

// The finest grid that leaves at most `target` faces: a halving search, then a few finer grids.
int FinestWithin(const MeshPart& part, size_t target) {
  int coarse = 1, fine = FinestGrid;
  while (coarse < fine) {
    const int middle = (coarse + fine + 1) / 2;
    if (FacesOnGrid(part, middle) <= target) {
      coarse = middle;
    } else {
      fine = middle - 1;
    }
  }
  int best = coarse;
  size_t most = FacesOnGrid(part, coarse);
  for (int cells = coarse + 1; cells <= coarse + FinerTries && cells <= FinestGrid; ++cells) {
    const size_t faces = FacesOnGrid(part, cells);
    if (faces <= target && faces > most) {
      best = cells;
      most = faces;
    }
  }
  return best;
}

}  // namespace

Clustering Cluster(const MeshPart& part, size_t target) {
  Clustering result{{part.name, {}, {}}, 0};
  if (part.indices.empty()) return result;
  const int cells = FinestWithin(part, target);
  const Grid grid = GridOf(part, cells);
  result.part.vertices = CellVertices(part, grid);
  for (const auto& face : FacesLeft(part, grid)) {
    result.part.indices.insert(result.part.indices.end(), face.begin(), face.end());
  }
  double farthest = 0;
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    const Vector moved = Minus(result.part.vertices[grid.cellOf[i]], part.vertices[i]);
    farthest = std::max(farthest, std::hypot(moved.x, moved.y, moved.z));
  }
  result.error = farthest / (grid.cellSize * cells);
  Weld(result.part);  // keeps only the cells that faces use
  return result;
}
