/*
 * Sums the counts over the parts, and finds their common centre by growing one box over every
 * vertex.
 */
#include "tools/model.h"

#include <algorithm>

size_t Model::VertexCount() const {
  size_t count = 0;
  for (const MeshPart& part : parts) count += part.vertices.size();
  return count;
}

size_t Model::FaceCount() const {
  size_t count = 0;
  for (const MeshPart& part : parts) count += part.FaceCount();
  return count;
}

void Box::Take(const MeshPart& part) {
  for (const Position& p : part.vertices) {
    // The running bound is the first argument, so a NaN coordinate compares false and leaves it
    // unchanged.
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
}

Position CentreOf(const std::vector<MeshPart>& parts) {
  Box box;
  for (const MeshPart& part : parts) box.Take(part);
  // Still low above high: no vertex was taken.
  if (box.low.x > box.high.x) return {0, 0, 0};
  return {(box.low.x + box.high.x) / 2, (box.low.y + box.high.y) / 2, (box.low.z + box.high.z) / 2};
}
