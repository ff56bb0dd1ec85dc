#include "tools/simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "tools/cluster.h"
#include "tools/outline.h"
#include "tools/visibility.h"
#include "tools/weld.h"

double Area(const MeshPart& part) {
  double area = 0;
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const Position& a = part.vertices[part.indices[t]];
    const Position& b = part.vertices[part.indices[t + 1]];
    const Position& c = part.vertices[part.indices[t + 2]];
    const Vector normal = CrossOf(Minus(b, a), Minus(c, a));
    area += std::hypot(normal.x, normal.y, normal.z) / 2;
  }
  return area;
}

namespace {

// Fewer faces than a tetrahedron's keep no solid.
constexpr size_t SolidFaces = 4;
// The share of the surface that parts too small to keep a solid may make before the parts are
// joined: a scene of many tiny objects rather than a few large ones with small details.
constexpr double StarvedSurface = 0.5;
// A part whose border edges are at most this share of its edges counts as closed.
constexpr double NearlyClosed = 0.05;
// A fit that uses this much of the budget is taken; below it the rest is shared out again.
constexpr double FullEnough = 0.95;
constexpr int MaxRounds = 8;  // of sharing out again, once the model fits
// How much more of the model's look from all round a fit that joins objects must keep to be
// taken.
constexpr double ClearlyCloser = 0.01;

size_t Vertices(const std::vector<MeshPart>& parts) {
  size_t count = 0;
  for (const MeshPart& part : parts) count += part.vertices.size();
  return count;
}

size_t Faces(const std::vector<MeshPart>& parts) {
  size_t count = 0;
  for (const MeshPart& part : parts) count += part.FaceCount();
  return count;
}

std::vector<double> AreasOf(const std::vector<MeshPart>& parts) {
  std::vector<double> areas;
  for (const MeshPart& part : parts) areas.push_back(Area(part));
  return areas;
}

std::vector<size_t> FacesOf(const std::vector<MeshPart>& parts) {
  std::vector<size_t> faces;
  for (const MeshPart& part : parts) faces.push_back(part.FaceCount());
  return faces;
}

// The budget shared by weight: each part its proportional share, rounded down, and what the
// rounding left over to the parts with the largest remainders.
std::vector<size_t> Proportional(const std::vector<double>& weights, size_t budget) {
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<size_t> shares(weights.size(), 0);
  if (total <= 0) return shares;
  std::vector<std::pair<double, size_t>> remainders;
  size_t given = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const double exact = static_cast<double>(budget) * weights[i] / total;
    shares[i] = static_cast<size_t>(exact);
    given += shares[i];
    remainders.push_back({exact - static_cast<double>(shares[i]), i});
  }
  std::sort(remainders.begin(), remainders.end(), std::greater<>());
  for (size_t k = 0; given < budget && k < remainders.size(); ++k, ++given) {
    ++shares[remainders[k].second];
  }
  return shares;
}

// The budget shared by weight, each part holding at most its own faces: a part whose faces fit
// in its share keeps them, and the rest of the budget is shared again among the others.
std::vector<size_t> Shares(const std::vector<double>& weights, const std::vector<size_t>& faces,
                           size_t budget) {
  std::vector<size_t> shares(weights.size(), 0);
  std::vector<bool> whole(weights.size(), false);
  for (bool settled = false; !settled;) {
    settled = true;
    std::vector<double> open(weights.size(), 0);
    size_t left = budget;
    for (size_t i = 0; i < weights.size(); ++i) {
      if (whole[i]) {
        left -= faces[i];
      } else {
        open[i] = std::max(weights[i], DBL_MIN);
      }
    }
    const std::vector<size_t> proportional = Proportional(open, left);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (whole[i]) continue;
      shares[i] = proportional[i];
      if (faces[i] <= shares[i]) {
        shares[i] = faces[i];
        whole[i] = true;
        settled = false;
      }
    }
  }
  return shares;
}

// The parts too small to keep a solid make more than half of the surface.
bool Starved(const std::vector<double>& weights, const std::vector<size_t>& faces, size_t budget) {
  const std::vector<size_t> shares = Shares(weights, faces, budget);
  double starved = 0;
  for (size_t i = 0; i < shares.size(); ++i) {
    if (shares[i] < faces[i] && shares[i] < SolidFaces) starved += weights[i];
  }
  return starved > StarvedSurface * std::accumulate(weights.begin(), weights.end(), 0.0);
}

// The positions as the simplifiers take them.
std::vector<float> PositionsOf(const MeshPart& part) {
  std::vector<float> positions;
  positions.reserve(part.vertices.size() * 3);
  for (const Position& p : part.vertices) {
    positions.insert(positions.end(),
                     {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  return positions;
}

// Simplifies one part to at most `target` faces where the simplifiers can; returns the
// relative error of this step.
double SimplifyPart(MeshPart& part, size_t target, bool& clustered) {
  const std::vector<float> positions = PositionsOf(part);
  std::vector<uint32_t> kept(part.indices.size());
  float error = 0;
  size_t count =
      meshopt_simplify(kept.data(), part.indices.data(), part.indices.size(), positions.data(),
                       part.vertices.size(), sizeof(float) * 3, target * 3, FLT_MAX, 0, &error);
  kept.resize(count);
  if (count > target * 3) {
    // The simplifier keeps each piece of the surface; clustering joins them.
    Clustering cells = Cluster(part, target);
    part = std::move(cells.part);
    clustered = true;
    return cells.error;
  }
  part.indices = std::move(kept);
  Weld(part);  // keeps only the vertices that the faces left use
  return error;
}

// Each part at its share: whole, dropped, simplified further, or simplified anew from the
// original where its share grew.
void ApplyShares(const std::vector<MeshPart>& originals, const std::vector<size_t>& shares,
                 std::vector<MeshPart>& parts, std::vector<double>& errors, bool& clustered) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t share = shares[i];
    if (share >= originals[i].FaceCount()) {
      if (parts[i].FaceCount() != originals[i].FaceCount()) parts[i] = originals[i];
      errors[i] = 0;
    } else if (share == 0) {
      parts[i].indices.clear();
      parts[i].vertices.clear();
    } else if (share < parts[i].FaceCount()) {
      errors[i] += SimplifyPart(parts[i], share, clustered);
    } else if (share > parts[i].FaceCount() * 21 / 20) {
      parts[i] = originals[i];
      errors[i] = SimplifyPart(parts[i], share, clustered);
    }
  }
}

// Two faces on the same three vertices, running opposite ways, are where two solids touch: the
// inside of the one they make, which only holds the simplifier back. Both go; of faces on the
// same vertices running the same way, one stays.
void DropFacesBetweenSolids(MeshPart& part) {
  struct Face {
    std::array<uint32_t, 3> sorted;
    bool ascending;  // the corners run as their sorted order turns (an even permutation)
    size_t index;
  };
  std::vector<Face> faces;
  faces.reserve(part.FaceCount());
  for (size_t f = 0; f < part.FaceCount(); ++f) {
    const uint32_t a = part.indices[f * 3], b = part.indices[f * 3 + 1],
                   c = part.indices[f * 3 + 2];
    std::array<uint32_t, 3> sorted = {a, b, c};
    std::sort(sorted.begin(), sorted.end());
    // Rotated so that the least comes first, the corners run ascending or not.
    const uint32_t next = a == sorted[0] ? b : b == sorted[0] ? c : a;
    faces.push_back({sorted, next == sorted[1], f});
  }
  std::sort(faces.begin(), faces.end(), [](const Face& x, const Face& y) {
    return x.sorted != y.sorted ? x.sorted < y.sorted : x.ascending < y.ascending;
  });
  std::vector<bool> keep(part.FaceCount(), true);
  for (size_t i = 0; i < faces.size();) {
    size_t end = i;
    size_t up = 0, down = 0;
    for (; end < faces.size() && faces[end].sorted == faces[i].sorted; ++end) {
      (faces[end].ascending ? up : down) += 1;
    }
    // Opposite pairs cancel; of what is left, one face stays.
    const size_t pairs = std::min(up, down);
    bool kept = false;
    for (size_t k = i; k < end; ++k) {
      const bool rest = faces[k].ascending ? up > pairs : down > pairs;
      keep[faces[k].index] = rest && !kept;
      kept = kept || rest;
    }
    i = end;
  }
  std::vector<uint32_t> indices;
  for (size_t f = 0; f < part.FaceCount(); ++f) {
    if (keep[f])
      indices.insert(indices.end(), part.indices.begin() + f * 3, part.indices.begin() + f * 3 + 3);
  }
  part.indices = std::move(indices);
}

// Six times the volume the part's faces enclose, as they run, seen from `o`.
double SixVolume(const MeshPart& part, const Position& o) {
  double six = 0;
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    six += DotOf(Minus(part.vertices[part.indices[t]], o),
                 CrossOf(Minus(part.vertices[part.indices[t + 1]], o),
                         Minus(part.vertices[part.indices[t + 2]], o)));
  }
  return six;
}

// True when at most `NearlyClosed` of the part's edges border one face only: a surface that
// encloses a volume.
bool EnclosesVolume(const MeshPart& part) {
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  edges.reserve(part.indices.size());
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t a = part.indices[t + k], b = part.indices[t + (k + 1) % 3];
      edges.emplace_back(std::min(a, b), std::max(a, b));
    }
  }
  std::sort(edges.begin(), edges.end());
  size_t border = 0;
  for (size_t i = 0; i < edges.size();) {
    size_t end = i + 1;
    while (end < edges.size() && edges[end] == edges[i]) ++end;
    border += end - i == 1 ? 1 : 0;
    i = end;
  }
  return static_cast<double>(border) <= NearlyClosed * static_cast<double>(edges.size());
}

// Simplifying cuts the curves of a rounded solid short, so that it comes out inside its
// original surface: each vertex of the simplified solid moves along its normal by the distance
// that gives back the volume the part enclosed.
void GrowToVolume(MeshPart& part, const MeshPart& original) {
  if (part.indices.empty() || !EnclosesVolume(part)) return;
  const Position o = original.vertices[0];
  const double before = SixVolume(original, o), after = SixVolume(part, o);
  const double area = Area(part);
  if (before <= 0 || after <= 0 || after >= before || area <= 0) return;
  const double distance = (before - after) / 6 / area;
  std::vector<Vector> normals(part.vertices.size(), Vector{0, 0, 0});
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const Position& a = part.vertices[part.indices[t]];
    const Vector n = CrossOf(Minus(part.vertices[part.indices[t + 1]], a),
                             Minus(part.vertices[part.indices[t + 2]], a));
    for (int k = 0; k < 3; ++k) {
      Vector& v = normals[part.indices[t + k]];
      v = {v.x + n.x, v.y + n.y, v.z + n.z};
    }
  }
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    const Vector& n = normals[i];
    const double length = std::hypot(n.x, n.y, n.z);
    if (length == 0) continue;
    Position& p = part.vertices[i];
    p = {p.x + n.x / length * distance, p.y + n.y / length * distance,
         p.z + n.z / length * distance};
  }
}

}  // namespace

MeshPart Joined(const std::vector<MeshPart>& parts) {
  MeshPart joined{"", {}, {}};
  for (const MeshPart& part : parts) {
    const auto base = static_cast<uint32_t>(joined.vertices.size());
    joined.vertices.insert(joined.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (const uint32_t i : part.indices) joined.indices.push_back(base + i);
  }
  Weld(joined);
  DropFacesBetweenSolids(joined);
  Weld(joined);  // drops the vertices only those faces used
  return joined;
}

// The budget that last fitted and the least that went over are kept; once one fits, the budget
// is raised by what the simplifiers left, and then halved between the two.
Fit FitShares(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces) {
  Fit fit;
  fit.simplified = true;
  const std::vector<double> weights = AreasOf(parts);
  const std::vector<size_t> faces = FacesOf(parts);
  const std::vector<MeshPart> originals = parts;
  std::vector<double> errors(parts.size(), 0.0);
  std::vector<MeshPart> best;
  std::vector<double> bestErrors;
  size_t budget = maxFaces, fitted = 0, over = SIZE_MAX;
  for (int tries = 0; budget > 0 && tries < MaxRounds;) {
    ApplyShares(originals, Shares(weights, faces, budget), parts, errors, fit.clustered);
    const size_t v = Vertices(parts), f = Faces(parts);
    size_t next = 0;
    if (v <= maxVertices && f <= maxFaces) {
      best = parts;
      bestErrors = errors;
      fitted = budget;
      const bool full = f >= FullEnough * maxFaces || v >= FullEnough * maxVertices;
      if (full || budget >= Faces(originals)) break;
      next = over == SIZE_MAX ? budget + (maxFaces - f) : (budget + over) / 2;
    } else if (best.empty()) {
      // Tighten by the share that is over, and by one face at least.
      const double ratio = std::max(static_cast<double>(v) / static_cast<double>(maxVertices),
                                    static_cast<double>(f) / static_cast<double>(maxFaces));
      next = std::min(budget - 1, static_cast<size_t>(std::floor(budget / ratio * 0.98)));
    } else {
      over = budget;
      next = (fitted + over) / 2;
    }
    if (!best.empty()) {
      ++tries;
      if (next <= fitted) break;
    }
    budget = next;
  }
  parts = std::move(best);
  for (size_t i = 0; i < parts.size(); ++i) GrowToVolume(parts[i], originals[i]);
  for (const double e : bestErrors) fit.error = std::max(fit.error, e);
  for (const MeshPart& part : parts) {
    if (part.indices.empty()) fit.droppedParts.push_back(part.name);
  }
  std::erase_if(parts, [](const MeshPart& part) { return part.indices.empty(); });
  return fit;
}

namespace {

// A box's corners: bit 0 of a corner's number takes the high x, bit 1 the high y, bit 2 the
// high z; its faces, anticlockwise seen from outside.
constexpr uint32_t BoxQuads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
constexpr size_t BoxVertices = 8, BoxFaces = 12;

// Half the surface of a box: how much of the picture it makes, seen from all round, in
// proportion.
double HalfSurface(const Box& box) {
  const double dx = box.high.x - box.low.x, dy = box.high.y - box.low.y,
               dz = box.high.z - box.low.z;
  return dx * dy + dy * dz + dz * dx;
}

Box Around(const Box& a, const Box& b) {
  return {
      {std::min(a.low.x, b.low.x), std::min(a.low.y, b.low.y), std::min(a.low.z, b.low.z)},
      {std::max(a.high.x, b.high.x), std::max(a.high.y, b.high.y), std::max(a.high.z, b.high.z)}};
}

double Middle(const Box& box, int axis) {
  return axis == 0   ? box.low.x + box.high.x
         : axis == 1 ? box.low.y + box.high.y
                     : box.low.z + box.high.z;
}

// A group of parts, and where it is best cut in two.
struct Group {
  std::vector<size_t> members;
  Box box;
  double saved = -DBL_MAX;  // the surface the cut saves; -DBL_MAX where it cannot be cut
  std::vector<size_t> low, high;
};

// The group with its cut: across one axis, the parts in the order of their middles along it,
// at the place where the boxes around the two sides have the least surface.
Group GroupOf(std::vector<size_t> members, const std::vector<Box>& boxes) {
  Group group;
  for (const size_t i : members) group.box = Around(group.box, boxes[i]);
  const size_t n = members.size();
  for (int axis = 0; axis < 3 && n > 1; ++axis) {
    std::sort(members.begin(), members.end(),
              [&](size_t a, size_t b) { return Middle(boxes[a], axis) < Middle(boxes[b], axis); });
    std::vector<double> after(n);
    Box right;
    for (size_t k = n; k-- > 1;) {
      right = Around(right, boxes[members[k]]);
      after[k] = HalfSurface(right);
    }
    Box left;
    for (size_t k = 1; k < n; ++k) {
      left = Around(left, boxes[members[k - 1]]);
      const double saved = static_cast<double>(n) * HalfSurface(group.box) -
                           static_cast<double>(k) * HalfSurface(left) -
                           static_cast<double>(n - k) * after[k];
      if (saved > group.saved) {
        group.saved = saved;
        group.low.assign(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(k));
        group.high.assign(members.begin() + static_cast<std::ptrdiff_t>(k), members.end());
      }
    }
  }
  group.members = std::move(members);
  return group;
}

// The parts in `groups` groups of neighbours: the group whose cut saves the most surface cut
// in two, until there are as many, so that the groups follow where the parts gather.
std::vector<std::vector<size_t>> Neighbourhoods(const std::vector<MeshPart>& parts, size_t groups) {
  std::vector<Box> boxes(parts.size());
  std::vector<size_t> all(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    boxes[i].Take(parts[i]);
    all[i] = i;
  }
  std::vector<Group> found = {GroupOf(std::move(all), boxes)};
  while (found.size() < groups) {
    const auto best =
        std::max_element(found.begin(), found.end(),
                         [](const Group& a, const Group& b) { return a.saved < b.saved; });
    if (best->saved == -DBL_MAX) break;
    Group cut = std::move(*best);
    *best = GroupOf(std::move(cut.low), boxes);
    found.push_back(GroupOf(std::move(cut.high), boxes));
  }
  std::vector<std::vector<size_t>> members;
  for (Group& group : found) members.push_back(std::move(group.members));
  return members;
}

}  // namespace

size_t BoxesWithin(size_t maxVertices, size_t maxFaces) {
  return std::min(maxVertices / BoxVertices, maxFaces / BoxFaces);
}

MeshPart GroupBoxes(const std::vector<MeshPart>& parts, size_t groups) {
  MeshPart boxes;
  for (const std::vector<size_t>& group : Neighbourhoods(parts, std::min(groups, parts.size()))) {
    Box box;
    for (const size_t i : group) box.Take(parts[i]);
    const auto first = static_cast<uint32_t>(boxes.vertices.size());
    for (int corner = 0; corner < 8; ++corner) {
      boxes.vertices.push_back({corner & 1 ? box.high.x : box.low.x,
                                corner & 2 ? box.high.y : box.low.y,
                                corner & 4 ? box.high.z : box.low.z});
    }
    for (const auto& q : BoxQuads) {
      boxes.indices.insert(boxes.indices.end(), {first + q[0], first + q[1], first + q[2],
                                                 first + q[2], first + q[3], first + q[0]});
    }
  }
  return boxes;
}

namespace {

// The parts in the order of the picture each makes (its surface) per face it needs to keep its
// shape (its own, or `shapeFaces` where it has more), the most first.
std::vector<size_t> ByPicturePerFace(const std::vector<MeshPart>& parts, size_t shapeFaces) {
  std::vector<double> value;
  for (const MeshPart& part : parts) {
    value.push_back(Area(part) / static_cast<double>(std::min(part.FaceCount(), shapeFaces)));
  }
  std::vector<size_t> order(parts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return value[a] > value[b]; });
  return order;
}

}  // namespace

Fit FitKeeping(std::vector<MeshPart>& kept, const std::vector<MeshPart>& rest, size_t maxVertices,
               size_t maxFaces, size_t boxes) {
  const size_t keepVertices = maxVertices - boxes * BoxVertices,
               keepFaces = maxFaces - boxes * BoxFaces;
  Fit fit = Vertices(kept) <= keepVertices && Faces(kept) <= keepFaces
                ? Fit{}
                : FitShares(kept, keepVertices, keepFaces);
  fit.keptParts = kept.size();
  if (boxes == 0) {
    for (const MeshPart& part : rest) fit.droppedParts.push_back(part.name);
    return fit;
  }
  kept.push_back(GroupBoxes(rest, boxes));
  fit.grouped = true;
  fit.joinedParts = rest.size();
  return fit;
}

bool FitKeptWhole(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces, size_t boxes,
                  Fit& fit, size_t shapeFaces) {
  if (boxes > BoxesWithin(maxVertices, maxFaces)) return false;
  const size_t keepFaces = maxFaces - boxes * BoxFaces;
  const std::vector<size_t> order = ByPicturePerFace(parts, shapeFaces);
  size_t keeping = 0, needed = 0;
  for (; keeping < order.size(); ++keeping) {
    needed += std::min(parts[order[keeping]].FaceCount(), shapeFaces);
    if (needed > keepFaces) break;
  }
  if (keeping == 0 || keeping == parts.size()) return false;
  std::vector<MeshPart> kept, rest;
  for (size_t k = 0; k < order.size(); ++k) {
    (k < keeping ? kept : rest).push_back(std::move(parts[order[k]]));
  }
  fit = FitKeeping(kept, rest, maxVertices, maxFaces, boxes);
  parts = std::move(kept);
  return true;
}

namespace {

Fit FitJoined(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces) {
  const size_t count = parts.size();
  parts = {Joined(parts)};
  Fit fit = FitShares(parts, maxVertices, maxFaces);
  fit.joinedParts = count;
  return fit;
}

// A way of fitting the scene, and how much it looks like the model from all round, less what
// it must win by to be taken.
struct Candidate {
  std::vector<MeshPart> parts;
  Fit fit;
  double look = 0;
};

// Fits the faces that show: kept as they are where they fit now; else whichever of these
// candidates looks most like the model (`model`, its look from all round in the views of
// `frame`): the parts sharing the budget, or joined into one (where they touch, they may keep
// more of their shape so); for a cloud of objects too many to keep, boxes around groups of
// them; and the parts that make the most of the picture per face kept, the others as boxes
// around groups of them or dropped. A candidate that joins objects the parts could keep apart
// loses their names, and is taken only where it looks clearly more like the model.
Fit FitShown(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces, bool join,
             const ViewFrame& frame, const Outline& model) {
  if (Vertices(parts) <= maxVertices && Faces(parts) <= maxFaces) return {};
  if (parts.size() == 1) return FitShares(parts, maxVertices, maxFaces);
  const bool starved = join || Starved(AreasOf(parts), FacesOf(parts), maxFaces);
  std::vector<Candidate> candidates;
  const auto add = [&](std::vector<MeshPart> fitted, const Fit& fit, double handicap) {
    const double look = Agreement(OutlineOf(fitted, frame), model) - handicap;
    candidates.push_back({std::move(fitted), fit, look});
  };
  const double joinHandicap = starved ? 0 : ClearlyCloser;
  if (starved) {
    MeshPart boxes = GroupBoxes(parts, BoxesWithin(maxVertices, maxFaces));
    Fit boxed;
    boxed.grouped = true;
    boxed.joinedParts = parts.size();
    if (boxes.FaceCount() > 0) add({std::move(boxes)}, boxed, 0);
  } else {
    std::vector<MeshPart> separate = parts;
    const Fit fit = FitShares(separate, maxVertices, maxFaces);
    add(std::move(separate), fit, 0);
  }
  std::vector<MeshPart> joined = parts;
  const Fit joinedFit = FitJoined(joined, maxVertices, maxFaces);
  add(std::move(joined), joinedFit, joinHandicap);
  if (!join) {
    const size_t most = BoxesWithin(maxVertices, maxFaces);
    for (const size_t quarters : {0, 1, 2, 3}) {
      std::vector<MeshPart> kept = parts;
      Fit fit;
      if (FitKeptWhole(kept, maxVertices, maxFaces, most * quarters / 4, fit)) {
        add(std::move(kept), fit, joinHandicap);
      }
    }
  }
  Candidate& best =
      *std::max_element(candidates.begin(), candidates.end(),
                        [](const Candidate& a, const Candidate& b) { return a.look < b.look; });
  parts = std::move(best.parts);
  return best.fit;
}

}  // namespace

Fit FitCapacity(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces, bool join) {
  if (Vertices(parts) <= maxVertices && Faces(parts) <= maxFaces) return {};
  const ViewFrame frame = FrameAround(parts);
  const Outline model = OutlineOf(parts, frame);
  const Hidden hidden = parts.size() > 1 ? KeepWhatShows(parts) : Hidden{};
  Fit fit = FitShown(parts, maxVertices, maxFaces, join, frame, model);
  fit.kept = Agreement(OutlineOf(parts, frame), model);
  fit.simplified = true;
  fit.hiddenFaces = hidden.faces;
  fit.hiddenParts = hidden.parts;
  return fit;
}
