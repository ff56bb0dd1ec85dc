// Painter's order: each listed face gets the sum of its vertices' z as its depth, and the list
// of references is sorted by ascending depth, farthest face first.
#include "mesh/depth_order.h"

#if MESH_DEPTH_SORTED

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "math3d/reals.h"

namespace {

// A list entry with its face's depth beside it, so that the sort compares without following
// the reference.
struct Entry {
  double depth;
  FaceRec* face;
};

// The sort proper, on entries 1 to n of the working copy: the same exchanges on the same
// positions as on the list itself.
void SortEntries(Entry* entries, int16_t lo, int16_t hi) {
  int16_t p = lo;
  int16_t i = lo;
  int16_t j = hi;
  bool moved = true;
  while (moved) {
    moved = false;
    while (!(entries[p].depth > entries[j].depth) && j != p) --j;
    if (j == p) break;
    std::swap(entries[p], entries[j]);
    p = j;
    while (!(entries[p].depth < entries[i].depth) && i != p) ++i;
    if (i == p) break;
    moved = true;
    std::swap(entries[p], entries[i]);
    p = i;
  }
  if (p - 1 > lo) SortEntries(entries, lo, static_cast<int16_t>(p - 1));
  if (p + 1 < hi) SortEntries(entries, static_cast<int16_t>(p + 1), hi);
}

// True when the entries lo to hi ascend strictly: then theirs was the only ascending order.
bool StrictlyAscending(const Entry* entries, int16_t lo, int16_t hi) {
  for (int k = lo; k < hi; ++k) {
    if (!(entries[k].depth < entries[k + 1].depth)) return false;
  }
  return true;
}

// Sorts entries lo to hi of finite depths, not all equal, in ascending order: a stable
// distribution into buckets by a rank that never decreases as the depth grows, then an
// insertion pass that has only the disorder inside each bucket left to mend.
void BucketSort(Entry* entries, int16_t lo, int16_t hi, double lowest, double highest) {
  constexpr int Buckets = 1024;
  static int starts[Buckets + 1];
  static Entry sorted[MaxFaces + 1];
  const double scale = (Buckets - 1) / (highest - lowest);
  auto rank = [&](double depth) {
    return std::min(static_cast<int>((depth - lowest) * scale), Buckets - 1);
  };
  std::fill(std::begin(starts), std::end(starts), 0);
  for (int k = lo; k <= hi; ++k) ++starts[rank(entries[k].depth) + 1];
  for (int b = 0; b < Buckets; ++b) starts[b + 1] += starts[b];
  for (int k = lo; k <= hi; ++k) sorted[lo + starts[rank(entries[k].depth)]++] = entries[k];
  for (int k = lo + 1; k <= hi; ++k) {
    const Entry entry = sorted[k];
    int at = k;
    for (; at > lo && entry.depth < sorted[at - 1].depth; --at) sorted[at] = sorted[at - 1];
    sorted[at] = entry;
  }
  std::copy(sorted + lo, sorted + hi + 1, entries + lo);
}

// The bucket sort when the depths allow it (all finite, not all equal) and give an order
// without equal neighbours; false otherwise.
bool SortDistinct(Entry* entries, int16_t lo, int16_t hi) {
  double lowest = entries[lo].depth;
  double highest = lowest;
  for (int k = lo; k <= hi; ++k) {
    lowest = std::min(lowest, entries[k].depth);
    highest = std::max(highest, entries[k].depth);
  }
  if (!std::isfinite(lowest) || !std::isfinite(highest) || !std::isfinite(highest - lowest) ||
      !(lowest < highest)) {
    return false;
  }
  BucketSort(entries, lo, hi, lowest, highest);
  return StrictlyAscending(entries, lo, hi);
}

void CopyIn(const FaceList& list, Entry* entries, int16_t lo, int16_t hi) {
  for (int k = lo; k <= hi; ++k) entries[k] = {list[k]->depth, list[k]};
}

}  // namespace

// The running sum is rounded to a double after every addition, as the record that receives it
// holds it.
void FaceDepth(FaceRec& face, const MeshObject& mesh) {
  const int16_t count = face.count;
  double depth = 0.0;
  for (int k = 1; k <= count; ++k) {
    depth = StoredSum(depth, mesh.vertices[face.idx[k]].z);
  }
  face.depth = depth;
}

// An exchange sort with a walking pivot: the pivot, first at lo, swaps places with the first
// strictly smaller depth found from the right, then with the first strictly greater depth found
// from the left, until neither scan finds one; then both sides are sorted the same way. Each
// scan resumes where the last scan in its direction stopped, and depths equal to the pivot's
// are passed over, so they never move within one call. The references are sorted in a working
// copy that carries each face's depth, then written back.
//
// When no two depths are equal, every sort gives the one ascending order that this one gives,
// so a faster sort is tried first; equal depths, whose order only the exchanges above decide,
// send the list through them.
void SortFaces(FaceList& list, int16_t lo, int16_t hi) {
  if (hi < lo) return;
  static Entry entries[MaxFaces + 1];  // positions 1 to MaxFaces
  CopyIn(list, entries, lo, hi);
  if (hi > lo && !SortDistinct(entries, lo, hi)) {
    CopyIn(list, entries, lo, hi);
    SortEntries(entries, lo, hi);
  }
  for (int k = lo; k <= hi; ++k) list[k] = entries[k].face;
}

#endif
