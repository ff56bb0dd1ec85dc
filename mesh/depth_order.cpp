// Painter's order: each listed face gets the sum of its vertices' z as its depth, and the list
// of references is sorted by ascending depth, farthest face first.
#include "mesh/depth_order.h"

#if EDITION_SORTED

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
void SortFaces(FaceList& list, int16_t lo, int16_t hi) {
  if (hi < lo) return;
  static Entry entries[MaxFaces + 1];  // positions 1 to MaxFaces
  for (int k = lo; k <= hi; ++k) entries[k] = {list[k]->depth, list[k]};
  SortEntries(entries, lo, hi);
  for (int k = lo; k <= hi; ++k) list[k] = entries[k].face;
}

#endif
