// Painter's order: each listed face gets the sum of its vertices' z as its depth, and the list
// of references is sorted by ascending depth, farthest face first.
#include "mesh/depth_order.h"

#if EDITION_SORTED

#include <algorithm>
#include <cmath>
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

bool AnyNaN(const Entry* entries, int16_t lo, int16_t hi) {
  for (int k = lo; k <= hi; ++k) {
    if (std::isnan(entries[k].depth)) return true;
  }
  return false;
}

void CopyIn(const FaceList& list, Entry* entries, int16_t lo, int16_t hi) {
  for (int k = lo; k <= hi; ++k) entries[k] = {list[k]->depth, list[k]};
}

}  // namespace

// The running sum is stored in the record after every addition.
void FaceDepth(FaceRec& face, const MeshObject& mesh) {
  const int16_t count = face.count;
  face.depth = 0.0;
  for (int k = 1; k <= count; ++k) {
    face.depth =
        static_cast<double>(static_cast<Extended>(face.depth) + mesh.vertices[face.idx[k]].z);
  }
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
  bool sorted = false;
  if (!AnyNaN(entries, lo, hi)) {
    std::sort(entries + lo, entries + hi + 1,
              [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    sorted = StrictlyAscending(entries, lo, hi);
    if (!sorted) CopyIn(list, entries, lo, hi);
  }
  if (!sorted) SortEntries(entries, lo, hi);
  for (int k = lo; k <= hi; ++k) list[k] = entries[k].face;
}

#endif
