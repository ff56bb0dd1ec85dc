// The faces are joined across their shared edges; a walk over each connected piece turns every
// face to run like the one it came from (two faces run alike when they cross their shared edge
// in opposite directions). An edge of one face is the piece's border; an edge of more than two
// joins nothing, and makes its piece unsure, as does a face that the walk reaches turned both
// ways. Then the whole piece is turned over where its outside is on the other side.
#include "tools/winding.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t Border = 0xFFFFFFFF;   // an edge of this face only
constexpr uint32_t Crowded = 0xFFFFFFFE;  // an edge of more than two faces
// A piece whose border edges are at most this share of its edges counts as closed.
constexpr double NearlyClosed = 0.05;
// A piece whose faces face its centre as much as away, within this share of its area, is flat.
constexpr double Flat = 1e-6;

// One face's side of an edge, filed under the edge's lower vertex number.
struct EdgeUse {
  uint32_t higher;  // the edge's other vertex
  uint32_t face;
  uint8_t side;    // 0 to 2: the edge from corner `side` to the next
  bool ascending;  // the face runs from the lower number to the higher
};

// Across each side of each face: the face there and whether it runs the other way.
struct Neighbour {
  uint32_t face = Border;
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
      } else if (end - i > 2) {
        for (auto u = i; u != end; ++u) across[u->face * 3 + u->side].face = Crowded;
      }
      i = end;
    }
  }
  return across;
}

// The corners of face f as `turned` says it runs.
struct Corners {
  const Position &a, &b, &c;
};

Corners CornersOf(const MeshPart& part, uint32_t f, bool turned) {
  return {part.vertices[part.indices[f * 3]], part.vertices[part.indices[f * 3 + (turned ? 2 : 1)]],
          part.vertices[part.indices[f * 3 + (turned ? 1 : 2)]]};
}

// Six times the volume that the piece's faces enclose, seen from `o`.
double SignedVolume(const MeshPart& part, const std::vector<uint32_t>& piece,
                    const std::vector<int8_t>& turned, const Position& o) {
  double volume = 0;
  for (const uint32_t f : piece) {
    const Corners k = CornersOf(part, f, turned[f] != 0);
    volume += DotOf(Minus(k.a, o), CrossOf(Minus(k.b, o), Minus(k.c, o)));
  }
  return volume;
}

// How far the faces face away from `o`, each by its area (twice it), and the area in all.
std::pair<double, double> Facing(const MeshPart& part, const std::vector<uint32_t>& piece,
                                 const std::vector<int8_t>& turned, const Position& o) {
  double away = 0, area = 0;
  for (const uint32_t f : piece) {
    const Corners k = CornersOf(part, f, turned[f] != 0);
    const Vector normal = CrossOf(Minus(k.b, k.a), Minus(k.c, k.a));
    const Position middle = {(k.a.x + k.b.x + k.c.x) / 3, (k.a.y + k.b.y + k.c.y) / 3,
                             (k.a.z + k.b.z + k.c.z) / 3};
    const Vector out = Minus(middle, o);
    const double length = std::sqrt(DotOf(out, out));
    if (length > 0) away += DotOf(normal, out) / length;
    area += std::sqrt(DotOf(normal, normal));
  }
  return {away, area};
}

// The mean of the piece's corners.
Position MiddleOf(const MeshPart& part, const std::vector<uint32_t>& piece) {
  Position sum = {0, 0, 0};
  for (const uint32_t f : piece) {
    for (int k = 0; k < 3; ++k) {
      const Position& p = part.vertices[part.indices[f * 3 + k]];
      sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    }
  }
  const double n = 3.0 * static_cast<double>(piece.size());
  return {sum.x / n, sum.y / n, sum.z / n};
}

// What the walk over a piece found.
struct Piece {
  size_t borderEdges = 0;
  bool unsure = false;
};

// Walks the piece that holds `seed`, turning each face to run like its neighbours.
Piece WalkPiece(uint32_t seed, const std::vector<Neighbour>& across, std::vector<int8_t>& turned,
                std::vector<uint32_t>& piece) {
  Piece found;
  piece.assign(1, seed);
  turned[seed] = 0;
  for (size_t next = 0; next < piece.size(); ++next) {
    const uint32_t f = piece[next];
    for (int side = 0; side < 3; ++side) {
      const Neighbour& n = across[f * 3 + side];
      if (n.face == Border) ++found.borderEdges;
      if (n.face == Crowded) found.unsure = true;
      if (n.face >= Crowded) continue;
      const int8_t want = static_cast<int8_t>(turned[f] ^ (n.opposed ? 1 : 0));
      if (turned[n.face] < 0) {
        turned[n.face] = want;
        piece.push_back(n.face);
      } else if (turned[n.face] != want) {
        found.unsure = true;
      }
    }
  }
  return found;
}

// Whether the piece, as the walk turned it, has its outside on the other side.
bool InsideOut(const MeshPart& part, const std::vector<uint32_t>& piece,
               const std::vector<int8_t>& turned, const Piece& found, const Position& modelCentre) {
  const Position middle = MiddleOf(part, piece);
  if (static_cast<double>(found.borderEdges) <= NearlyClosed * 3.0 * piece.size()) {
    const double volume = SignedVolume(part, piece, turned, middle);
    if (volume != 0) return volume < 0;
  }
  const auto [away, area] = Facing(part, piece, turned, middle);
  if (std::fabs(away) > Flat * area) return away < 0;
  const auto [fromModel, same] = Facing(part, piece, turned, modelCentre);
  if (std::fabs(fromModel) > Flat * same) return fromModel < 0;
  // No side is outside: the way most of its faces ran in the file.
  size_t turnedOver = 0;
  for (const uint32_t f : piece) turnedOver += turned[f] != 0 ? 1 : 0;
  return 2 * turnedOver > piece.size();
}

}  // namespace

Winding WindOutward(MeshPart& part, const Position& modelCentre, bool closedOnly) {
  const size_t faces = part.FaceCount();
  const std::vector<Neighbour> across = Neighbours(part);
  std::vector<int8_t> turned(faces, -1);
  std::vector<uint32_t> piece;
  Winding winding;
  for (uint32_t seed = 0; seed < faces; ++seed) {
    if (turned[seed] >= 0) continue;
    const Piece found = WalkPiece(seed, across, turned, piece);
    if (found.unsure) winding.unsure += piece.size();
    if (closedOnly && (found.borderEdges > 0 || found.unsure)) continue;
    const bool invert = InsideOut(part, piece, turned, found, modelCentre);
    for (const uint32_t f : piece) {
      if (invert) turned[f] ^= 1;
      if (turned[f]) {
        std::swap(part.indices[f * 3 + 1], part.indices[f * 3 + 2]);
        ++winding.turned;
      }
    }
  }
  return winding;
}
