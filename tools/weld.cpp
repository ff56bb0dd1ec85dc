/*
 * Merges vertices by exact position: meshoptimizer maps byte-equal vertices to one shared number,
 * then a single pass over the triangles drops the collapsed ones and builds the arrays that
 * replace the part's own.
 */
#include "tools/weld.h"

#include <meshoptimizer.h>

#include <limits>

namespace {

constexpr uint32_t Unused = std::numeric_limits<uint32_t>::max();

}  // namespace

size_t Weld(MeshPart& part) {
  if (part.indices.empty()) {
    part.vertices.clear();
    return 0;
  }
  // -0 and +0 are one position; adding +0 turns the one into the other.
  for (Position& p : part.vertices) p = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
  std::vector<uint32_t> remap(part.vertices.size());
  // The comparison is bytewise, so positions that differ in the last bit stay apart.
  meshopt_generateVertexRemap(remap.data(), part.indices.data(), part.indices.size(),
                              part.vertices.data(), part.vertices.size(), sizeof(Position));
  // The welded triangles that still have three vertices, numbered anew in the order of use.
  std::vector<uint32_t> renumber(part.vertices.size(), Unused);
  std::vector<Position> vertices;
  std::vector<uint32_t> indices;
  indices.reserve(part.indices.size());
  size_t dropped = 0;
  for (size_t t = 0; t < part.indices.size(); t += 3) {
    const uint32_t a = remap[part.indices[t]], b = remap[part.indices[t + 1]],
                   c = remap[part.indices[t + 2]];
    // Corners mapped to 2, 5, 5 end here, before numbering, so a vertex no kept triangle uses
    // never enters the new list.
    if (a == b || b == c || c == a) {
      ++dropped;
      continue;
    }
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t original = part.indices[t + k];
      // Merged vertices share this slot, so only the first one met is stored.
      uint32_t& number = renumber[remap[original]];
      if (number == Unused) {
        number = static_cast<uint32_t>(vertices.size());
        vertices.push_back(part.vertices[original]);
      }
      indices.push_back(number);
    }
  }
  part.vertices = std::move(vertices);
  part.indices = std::move(indices);
  return dropped;
}
