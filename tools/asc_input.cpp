// The loader reads through the emulated PC's files, which end the program with a run-time error
// when a read fails: here that ends the child, whose exit code the parent reports.
#include "tools/asc_input.h"

#include <filesystem>
#include <memory>

#include "mesh/asc_loader.h"
#include "tools/failure.h"

Model ReadAsc(const std::string& path) {
  const auto mesh = std::make_unique<MeshObject>();
  LoadAsc(path.c_str(), *mesh, false);
  if (mesh->vertexCount == MaxVertices || mesh->faceCount == MaxFaces) {
    throw BadFile(path, "more than " + std::to_string(MaxVertices - 1) +
                            " vertices or faces, beyond what the .asc loader holds");
  }
  MeshPart part{std::filesystem::path(path).stem().string(), {}, {}};
  for (int i = 1; i <= mesh->vertexCount; ++i) {
    const Point3D& v = mesh->vertices[i];
    part.vertices.push_back({v.x, v.y, v.z});
  }
  for (int i = 1; i <= mesh->faceCount; ++i) {
    for (int k = 1; k <= 3; ++k) part.indices.push_back(mesh->faces[i].idx[k] - 1);
  }
  Model model;
  model.facts.format = AscFormatName;
  if (!part.indices.empty()) model.parts.push_back(std::move(part));
  return model;
}
