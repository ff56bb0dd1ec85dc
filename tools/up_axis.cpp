/*
 * Settles a model's up direction from the option, the importer's facts or a +Y default, and
 * rotates its vertices in place until that direction is +Z.
 */
#include "tools/up_axis.h"

#include <string>

namespace {

bool IsZUpFormat(const std::string& importer) {
  return importer == "Stereolithography (STL) Importer" ||
         importer == "Stanford Polygon Library (PLY) Importer" || importer == "OFF Importer" ||
         importer == "3D Studio ASCII";
}

// The rotation that takes `up` to +Z.
Position Upright(const Position& p, UpDirection up) {
  // Negating one of the two swapped coordinates keeps this a rotation, where a bare swap would
  // mirror the model: (0, 1, 0) becomes (0, 0, 1).
  if (up.axis == 1) return up.sign > 0 ? Position{p.x, -p.z, p.y} : Position{p.x, p.z, -p.y};
  return up.sign > 0 ? p : Position{p.x, -p.y, -p.z};
}

}  // namespace

UpDirection GuessUp(const SourceFacts& facts, UpAxis option) {
  if (option == UpAxis::Y) return {1, 1};
  if (option == UpAxis::Z) return {2, 1};
  if (facts.turnUndone || IsZUpFormat(facts.format)) return {2, 1};
  if (facts.upAxis == 1 || facts.upAxis == 2) return {facts.upAxis, facts.upAxisSign};
  return {1, 1};
}

void TurnUpToZ(Model& model, UpDirection up) {
  if (up.axis == 2 && up.sign > 0) return;
  for (MeshPart& part : model.parts) {
    for (Position& p : part.vertices) p = Upright(p, up);
  }
}

Position ZUpToYUp(const Position& p) {
  // Undoes Upright's turn for +Y.
  return {p.x, p.z, -p.y};
}
