// Painter's order: each listed face gets the sum of its vertices' z as its depth, and the list
// of references is sorted by ascending depth, farthest face first.
#include "mesh/depth_order.h"

#if EDITION_SORTED

#include <utility>

#include "math3d/reals.h"

namespace {

double DepthAt(const FaceList& list, int16_t position) {
  return list[position]->depth;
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
// are passed over, so they never move within one call.
void SortFaces(FaceList& list, int16_t lo, int16_t hi) {
  if (hi < lo) return;
  int16_t p = lo;
  int16_t i = lo;
  int16_t j = hi;
  bool moved = true;
  while (moved) {
    moved = false;
    while (!(DepthAt(list, p) > DepthAt(list, j)) && j != p) --j;
    if (j == p) break;
    std::swap(list[p], list[j]);
    p = j;
    while (!(DepthAt(list, p) < DepthAt(list, i)) && i != p) ++i;
    if (i == p) break;
    moved = true;
    std::swap(list[p], list[i]);
    p = i;
  }
  if (p - 1 > lo) SortFaces(list, lo, static_cast<int16_t>(p - 1));
  if (p + 1 < hi) SortFaces(list, static_cast<int16_t>(p + 1), hi);
}

#endif
