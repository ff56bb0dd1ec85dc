// The faces are joined across their shared edges; a walk over each connected piece turns every
// face to run like the one it came from (two faces run alike when they cross their shared edge
// in opposite directions). An edge of one face only, or of more than two, joins nothing and
// leaves its piece open; so does a piece that cannot run one way throughout. Only a closed
// piece has an outside: an open one keeps its faces as they are.
#include "tools/winding.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t NoFace = 0xFFFFFFFF;

// One face's side of an edge, filed under the edge's lower vertex number.
struct EdgeUse {
  uint32_t higher;  // the edge's other vertex
  uint32_t face;
  uint8_t side;    // 0 to 2: the edge from corner `side` to the next
  bool ascending;  // the face runs from the lower number to the higher
};

// Across each side of each face: the face there and whether it runs the other way.
struct Neighbour {
  uint32_t face = NoFace;
  bool opposed = false;
};

// The uses of every edge, found by filing each under its lower vertex (a counting sort) and
// sorting each vertex's few uses by the other vertex.
std::vector<Neighbour> Neighbours(const MeshPart& part) {
  const size_t faces = part.FaceCount();
  std::vector<uint32_t> start(part.vertices.size() + 1, 0);
  for (size_t f = 0; f < faces; ++f) {
    for (int side = 0; side < 3; ++side) {
      const uint32_t a = part.indices[f * 3 + side], b = part.indices[f * 3 + (side + 1) % 3];
      ++start[std::min(a, b) + 1];
    }
  }
  for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
  std::vector<EdgeUse> uses(faces * 3);
  std::vector<uint32_t> filled(start.begin(), start.end() - 1);
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint8_t side = 0; side < 3; ++side) {
      const uint32_t a = part.indices[f * 3 + side], b = part.indices[f * 3 + (side + 1) % 3];
      uses[filled[std::min(a, b)]++] = {std::max(a, b), f, side, a < b};
    }
  }
  std::vector<Neighbour> across(faces * 3);
  for (size_t v = 0; v + 1 < start.size(); ++v) {
    const auto first = uses.begin() + start[v], last = uses.begin() + start[v + 1];
    std::sort(first, last, [](const EdgeUse& x, const EdgeUse& y) { return x.higher < y.higher; });
    for (auto i = first; i != last;) {
      auto end = i + 1;
      while (end != last && end->higher == i->higher) ++end;
      if (end - i == 2) {
        const EdgeUse& p = *i;
        const EdgeUse& q = *(i + 1);
        const bool opposed = p.ascending == q.ascending;
        across[p.face * 3 + p.side] = {q.face, opposed};
        across[q.face * 3 + q.side] = {p.face, opposed};
      }
      i = end;
    }
  }
  return across;
}

// Six times the volume that the piece's faces, turned as `turned` says, enclose.
double SignedVolume(const MeshPart& part, const std::vector<uint32_t>& piece,
                    const std::vector<int8_t>& turned) {
  const Position& o = part.vertices[part.indices[piece[0] * 3]];
  double volume = 0;
  for (const uint32_t f : piece) {
    const Position& a = part.vertices[part.indices[f * 3]];
    const Position& b = part.vertices[part.indices[f * 3 + (turned[f] ? 2 : 1)]];
    const Position& c = part.vertices[part.indices[f * 3 + (turned[f] ? 1 : 2)]];
    const double ax = a.x - o.x, ay = a.y - o.y, az = a.z - o.z;
    const double bx = b.x - o.x, by = b.y - o.y, bz = b.z - o.z;
    const double cx = c.x - o.x, cy = c.y - o.y, cz = c.z - o.z;
    volume += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
  }
  return volume;
}

// Walks the piece that holds `seed`, turning each face to run like its neighbours; false when
// the piece is open, or cannot be turned one way throughout.
bool WalkPiece(uint32_t seed, const std::vector<Neighbour>& across, std::vector<int8_t>& turned,
               std::vector<uint32_t>& piece) {
  bool closed = true;
  piece.assign(1, seed);
  turned[seed] = 0;
  for (size_t next = 0; next < piece.size(); ++next) {
    const uint32_t f = piece[next];
    for (int side = 0; side < 3; ++side) {
      const Neighbour& n = across[f * 3 + side];
      if (n.face == NoFace) {
        closed = false;
        continue;
      }
      const int8_t want = static_cast<int8_t>(turned[f] ^ (n.opposed ? 1 : 0));
      if (turned[n.face] < 0) {
        turned[n.face] = want;
        piece.push_back(n.face);
      } else if (turned[n.face] != want) {
        closed = false;
      }
    }
  }
  return closed;
}

}  // namespace

size_t WindOutward(MeshPart& part) {
  const size_t faces = part.FaceCount();
  const std::vector<Neighbour> across = Neighbours(part);
  std::vector<int8_t> turned(faces, -1);
  std::vector<uint32_t> piece;
  size_t turnedOver = 0;
  for (uint32_t seed = 0; seed < faces; ++seed) {
    if (turned[seed] >= 0) continue;
    if (!WalkPiece(seed, across, turned, piece)) continue;  // open: left as the file has it
    const bool invert = SignedVolume(part, piece, turned) < 0;
    for (const uint32_t f : piece) {
      if (invert) turned[f] ^= 1;
      if (turned[f]) {
        std::swap(part.indices[f * 3 + 1], part.indices[f * 3 + 2]);
        ++turnedOver;
      }
    }
  }
  return turnedOver;
}
