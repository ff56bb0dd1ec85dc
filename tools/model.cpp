#include "tools/model.h"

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
