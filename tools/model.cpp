#include "tools/model.h"

#include <algorithm>
#include <cfloat>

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

Position CentreOf(const std::vector<MeshPart>& parts) {
  Position low = {DBL_MAX, DBL_MAX, DBL_MAX}, high = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const MeshPart& part : parts) {
    for (const Position& p : part.vertices) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
  }
  if (low.x > high.x) return {0, 0, 0};
  return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
}
