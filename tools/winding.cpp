// The faces are joined across their shared edges; a walk over each connected piece turns every
// face to run like the one it came from (two faces run alike when they cross their shared edge
// in opposite directions). An edge of one face is the piece's border; an edge of more than two
// joins nothing, and makes its piece unsure, as does a face that the walk reaches turned both
// ways. A face that repeats another's corners joins no piece: it keeps its way round relative to
// the first. Then the whole piece is turned over where its outside is on the other side: for a
// closed piece the side its volume lies behind; for any other, the side that views of the whole
// model from all round see, which cracks, T-junctions and gaps between pieces do not hide.
#include "tools/winding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "tools/views.h"

namespace {

constexpr uint32_t Border = 0xFFFFFFFF;   // an edge of this face only
constexpr uint32_t Crowded = 0xFFFFFFFE;  // an edge of more than two faces
// A piece whose border edges are at most this share of its edges counts as closed.
constexpr double NearlyClosed = 0.05;
// A piece whose faces face its centre as much as away, within this share of its area, is flat.
constexpr double Flat = 1e-6;
// The views that tell a piece's outside: how many, how many pixels across, on how many threads.
constexpr int ViewCount = 48;
constexpr int Side = 320;
constexpr size_t MaxWorkers = 8;
// The views decide a side seen on at least this many pixels and this many times as often as the
// other.
constexpr uint64_t SeenEnough = 3;
constexpr uint64_t Clearly = 3;
constexpr uint32_t Nothing = 0xFFFFFFFF;  // no face at a pixel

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

// For each face, the first face with the same three corners in any order: itself unless it
// repeats an earlier one.
std::vector<uint32_t> FirstWithCorners(const MeshPart& part) {
  const size_t faces = part.FaceCount();
  std::vector<std::array<uint32_t, 3>> corners(faces);
  std::vector<uint32_t> order(faces), first(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    corners[f] = {part.indices[f * 3], part.indices[f * 3 + 1], part.indices[f * 3 + 2]};
    std::sort(corners[f].begin(), corners[f].end());
    order[f] = f;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return corners[a] < corners[b]; });
  for (size_t i = 0; i < faces; ++i) {
    const uint32_t f = order[i];
    first[f] = i > 0 && corners[order[i - 1]] == corners[f] ? first[order[i - 1]] : f;
  }
  return first;
}

// The uses of every edge by the faces that repeat no other, found by filing each under its lower
// vertex (a counting sort) and sorting each vertex's few uses by the other vertex.
std::vector<Neighbour> Neighbours(const MeshPart& part, const std::vector<uint32_t>& first) {
  const size_t faces = part.FaceCount();
  std::vector<uint32_t> start(part.vertices.size() + 1, 0);
  for (size_t f = 0; f < faces; ++f) {
    if (first[f] != f) continue;
    for (int side = 0; side < 3; ++side) {
      const uint32_t a = part.indices[f * 3 + side], b = part.indices[f * 3 + (side + 1) % 3];
      ++start[std::min(a, b) + 1];
    }
  }
  for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
  std::vector<EdgeUse> uses(start.back());
  std::vector<uint32_t> filled(start.begin(), start.end() - 1);
  for (uint32_t f = 0; f < faces; ++f) {
    if (first[f] != f) continue;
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

// How often the views from all round see a face's front (the side round which its corners run
// anticlockwise) and its back, in pixels where it is the nearest face.
struct Sight {
  uint64_t front = 0, back = 0;
};

// Adds what one view sees of every face, numbered through the parts, to `sights`.
void LookFrom(const std::vector<MeshPart>& parts, const View& view, const ViewFrame& frame,
              std::vector<Sight>& sights) {
  const std::vector<std::vector<ViewPoint>> points = InViewAll(parts, view, frame, Side);
  std::vector<double> depth(static_cast<size_t>(Side) * Side, -HUGE_VAL);
  std::vector<uint32_t> nearest(depth.size(), Nothing);
  std::vector<char> front(sights.size(), 0);
  ForEachFace(parts, points,
              [&](size_t face, const ViewPoint& a, const ViewPoint& b, const ViewPoint& c) {
                // The picture's axes turn clockwise seen from the viewer.
                front[face] = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0 ? 1 : 0;
                ForEachPixel(a, b, c, Side, [&](int x, int y, double z) {
                  const size_t at = static_cast<size_t>(y) * Side + x;
                  if (z <= depth[at]) return;
                  depth[at] = z;
                  nearest[at] = static_cast<uint32_t>(face);
                });
              });
  for (const uint32_t face : nearest) {
    if (face == Nothing) continue;
    ++(front[face] != 0 ? sights[face].front : sights[face].back);
  }
}

// What the views from all round see of every face, the views shared among the processors.
std::vector<Sight> SightsFromAllRound(const std::vector<MeshPart>& parts) {
  size_t faces = 0;
  for (const MeshPart& part : parts) faces += part.FaceCount();
  const ViewFrame frame = FrameAround(parts);
  const std::vector<View> views = SpreadViews(ViewCount);
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MaxWorkers);
  std::vector<std::vector<Sight>> seenBy(workers, std::vector<Sight>(faces));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (size_t k = w; k < views.size(); k += workers)
        LookFrom(parts, views[k], frame, seenBy[w]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<Sight> sights(faces);
  for (const std::vector<Sight>& some : seenBy) {
    for (size_t f = 0; f < faces; ++f) {
      sights[f].front += some[f].front;
      sights[f].back += some[f].back;
    }
  }
  return sights;
}

// Whether the views clearly see the side `out` more than the side `in`: +1, the other clearly
// more: -1, neither: 0.
int Verdict(uint64_t out, uint64_t in) {
  if (out + in < SeenEnough) return 0;
  if (out >= Clearly * in) return 1;
  if (in >= Clearly * out) return -1;
  return 0;
}

// What the walk over a piece found.
struct Piece {
  size_t borderEdges = 0;
  bool unsure = false;

  bool Closed() const { return borderEdges == 0 && !unsure; }
};

// Walks the piece that holds `seed`, turning each face to run like its neighbours.
Piece WalkPiece(uint32_t seed, const std::vector<Neighbour>& across, std::vector<int8_t>& turned,
                std::vector<uint32_t>& piece) {
  Piece found;
  piece.push_back(seed);
  turned[seed] = 0;
  for (size_t next = piece.size() - 1; next < piece.size(); ++next) {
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

// The pieces of one part as the walk left them: each face's turn, and the faces of every piece,
// piece after piece.
struct Walked {
  std::vector<uint32_t> first;  // the face whose corners each repeats, or itself
  std::vector<int8_t> turned;
  std::vector<uint32_t> faces;
  std::vector<size_t> ends;  // where each piece's faces end in `faces`
  std::vector<Piece> pieces;
};

Walked Walk(const MeshPart& part) {
  const size_t faces = part.FaceCount();
  Walked walked{FirstWithCorners(part), std::vector<int8_t>(faces, -1), {}, {}, {}};
  const std::vector<Neighbour> across = Neighbours(part, walked.first);
  for (uint32_t seed = 0; seed < faces; ++seed) {
    if (walked.turned[seed] >= 0 || walked.first[seed] != seed) continue;
    walked.pieces.push_back(WalkPiece(seed, across, walked.turned, walked.faces));
    walked.ends.push_back(walked.faces.size());
  }
  return walked;
}

// The pixels in which the views see the outside of the piece's faces as the walk turned them,
// and their inside.
std::pair<uint64_t, uint64_t> SeenSides(const std::vector<uint32_t>& piece,
                                        const std::vector<int8_t>& turned, const Sight* sights) {
  uint64_t out = 0, in = 0;
  for (const uint32_t f : piece) {
    out += turned[f] != 0 ? sights[f].back : sights[f].front;
    in += turned[f] != 0 ? sights[f].front : sights[f].back;
  }
  return {out, in};
}

// Whether the piece, as the walk turned it, has its outside on the other side.
bool InsideOut(const MeshPart& part, const std::vector<uint32_t>& piece,
               const std::vector<int8_t>& turned, const Piece& found, const Position& modelCentre,
               const Sight* sights) {
  const Position middle = MiddleOf(part, piece);
  if (found.Closed()) {
    const double volume = SignedVolume(part, piece, turned, middle);
    if (volume != 0) return volume < 0;
  }
  if (sights != nullptr) {
    const auto [out, in] = SeenSides(piece, turned, sights);
    const int verdict = Verdict(out, in);
    if (verdict != 0) return verdict < 0;
  }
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

// Turns the part's faces over as its pieces' outsides say; a face of a piece that cannot run one
// way turns by what the views see of it where they clearly see one side.
void Settle(MeshPart& part, Walked& walked, const Position& modelCentre, const Sight* sights,
            bool closedOnly, Winding& winding) {
  std::vector<int8_t> turn(part.FaceCount(), 0);
  std::vector<uint32_t> piece;
  for (size_t k = 0; k < walked.pieces.size(); ++k) {
    const Piece& found = walked.pieces[k];
    piece.assign(walked.faces.begin() + static_cast<std::ptrdiff_t>(k > 0 ? walked.ends[k - 1] : 0),
                 walked.faces.begin() + static_cast<std::ptrdiff_t>(walked.ends[k]));
    if (found.unsure) winding.unsure += piece.size();
    if (closedOnly && !found.Closed()) continue;
    const int8_t invert = InsideOut(part, piece, walked.turned, found, modelCentre, sights) ? 1 : 0;
    for (const uint32_t f : piece) {
      const int own =
          found.unsure && sights != nullptr ? Verdict(sights[f].front, sights[f].back) : 0;
      turn[f] = own != 0 ? static_cast<int8_t>(own < 0) : walked.turned[f] ^ invert;
    }
  }
  for (size_t f = 0; f < turn.size(); ++f) {
    // A face that repeats another turns with it: a copy stays a copy, a back stays a back.
    if (turn[walked.first[f]] == 0) continue;
    std::swap(part.indices[f * 3 + 1], part.indices[f * 3 + 2]);
    ++winding.turned;
  }
}

}  // namespace

BothSides ShowBothSides(std::vector<MeshPart>& parts, size_t maxFaces) {
  const std::vector<Sight> sights = SightsFromAllRound(parts);
  struct Behind {
    uint64_t pixels;
    size_t part, face;
  };
  std::vector<Behind> behind;
  size_t faces = 0, number = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    faces += parts[i].FaceCount();
    for (size_t f = 0; f < parts[i].FaceCount(); ++f, ++number) {
      if (sights[number].back >= SeenEnough) behind.push_back({sights[number].back, i, f});
    }
  }
  std::stable_sort(behind.begin(), behind.end(),
                   [](const Behind& a, const Behind& b) { return a.pixels > b.pixels; });
  BothSides both;
  for (const Behind& b : behind) {
    if (faces == maxFaces) {
      ++both.oneSided;
      continue;
    }
    std::vector<uint32_t>& indices = parts[b.part].indices;
    const uint32_t a = indices[b.face * 3], c = indices[b.face * 3 + 1],
                   d = indices[b.face * 3 + 2];
    indices.insert(indices.end(), {a, d, c});
    ++faces;
    ++both.added;
  }
  return both;
}

Winding WindOutward(std::vector<MeshPart>& parts, bool closedOnly) {
  std::vector<Walked> walks;
  bool anyOpen = false;
  for (const MeshPart& part : parts) {
    walks.push_back(Walk(part));
    for (const Piece& found : walks.back().pieces) anyOpen = anyOpen || !found.Closed();
  }
  const std::vector<Sight> sights =
      anyOpen && !closedOnly ? SightsFromAllRound(parts) : std::vector<Sight>();
  const Position centre = CentreOf(parts);
  Winding winding;
  size_t firstFace = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    Settle(parts[i], walks[i], centre, sights.empty() ? nullptr : sights.data() + firstFace,
           closedOnly, winding);
    firstFace += parts[i].FaceCount();
  }
  return winding;
}
