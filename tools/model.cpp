/*
 * Totals and extents over a model's parts: the counts are summed anew at each call, and a box
 * starts inverted and grows as Take folds in each vertex.
 */
#include "tools/model.h"

#include <algorithm>
#include <cmath>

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
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
}

// An empty box gives DBL_MAX here, and minus infinity from LargestSide.
double Box::LargestMagnitude() const {
  return std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                   std::fabs(high.y), std::fabs(high.z)});
}

double Box::LargestSide() const {
  return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

Box BoxAround(const std::vector<MeshPart>& parts) {
  Box box;
  for (const MeshPart& part : parts) box.Take(part);
  return box;
}

Position CentreOf(const std::vector<MeshPart>& parts) {
  const Box box = BoxAround(parts);
  // Without a vertex low.x stays at DBL_MAX and high.x at -DBL_MAX, which this test catches; a
  // single vertex makes them equal and passes.
  if (box.low.x > box.high.x) return {0, 0, 0};
  return {(box.low.x + box.high.x) / 2, (box.low.y + box.high.y) / 2, (box.low.z + box.high.z) / 2};
}
