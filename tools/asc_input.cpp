// The loader reads through the emulated PC's files, which end the program with a run-time error
// when a read fails: here that ends the child, whose exit code the parent reports. The loader
// joins the blocks into one mesh and says where each block lies in it, by which the mesh is
// parted again.
#include "tools/asc_input.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "mesh/asc_loader.h"
#include "mesh/asc_text.h"
#include "tools/failure.h"

namespace {

void AddVertices(const MeshObject& mesh, int first, int last, MeshPart& part) {
  for (int i = first; i <= last; ++i) {
    const Point3D& v = mesh.vertices[i];
    part.vertices.push_back({v.x, v.y, v.z});
  }
}

// The block's faces over its own vertices; false when one of them names another block's vertex.
bool PartOfBlock(const MeshObject& mesh, const AscBlockRead& block, MeshPart& part) {
  part = MeshPart{block.name, {}, {}};
  AddVertices(mesh, block.firstVertex, block.lastVertex, part);
  for (int i = block.firstFace; i <= block.lastFace; ++i) {
    for (int k = 1; k <= 3; ++k) {
      const int local = mesh.faces[i].idx[k] - block.firstVertex;
      if (local < 0 || local >= static_cast<int>(part.vertices.size())) return false;
      part.indices.push_back(static_cast<uint32_t>(local));
    }
  }
  return true;
}

// The whole mesh as one object named after the file, for faces that join blocks.
MeshPart WholeMesh(const MeshObject& mesh, const std::string& path) {
  MeshPart part{std::filesystem::path(path).stem().string(), {}, {}};
  AddVertices(mesh, 1, mesh.vertexCount, part);
  for (int i = 1; i <= mesh.faceCount; ++i) {
    for (int k = 1; k <= 3; ++k) part.indices.push_back(mesh.faces[i].idx[k] - 1);
  }
  return part;
}

// Throws Failure when the blocks declare more than the loader holds, or more than the file has.
void CheckCounts(const std::string& path, const std::vector<AscBlockRead>& blocks,
                 const MeshObject& mesh) {
  long vertices = 0, faces = 0;
  for (const AscBlockRead& block : blocks) {
    vertices += std::max(block.declaredVertices, 0);
    faces += std::max(block.declaredFaces, 0);
  }
  const long most = MaxVertices - 1;
  if (vertices > most || faces > most || mesh.vertexCount == MaxVertices ||
      mesh.faceCount == MaxFaces) {
    throw BadFile(path, "holds " + std::to_string(vertices) + " vertices and " +
                            std::to_string(faces) + " faces, more than the " +
                            std::to_string(most) + " of each that the .asc loader holds");
  }
  if (mesh.vertexCount < vertices || mesh.faceCount < faces) {
    throw BadFile(path, "is truncated: it declares " + std::to_string(vertices) + " vertices and " +
                            std::to_string(faces) + " faces, and holds " +
                            std::to_string(mesh.vertexCount) + " and " +
                            std::to_string(mesh.faceCount));
  }
}

}  // namespace

Model ReadAsc(const std::string& path, const std::string& shownAs) {
  const std::string& name = shownAs.empty() ? path : shownAs;
  const auto mesh = std::make_unique<MeshObject>();
  std::vector<AscBlockRead> blocks;
  LoadAsc(path.c_str(), *mesh, false, &blocks);
  CheckCounts(name, blocks, *mesh);
  Model model;
  model.facts.format = AscFormatName;
  std::vector<MeshPart> parts(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!PartOfBlock(*mesh, blocks[i], parts[i])) {
      parts.assign(1, WholeMesh(*mesh, name));
      break;
    }
  }
  for (MeshPart& part : parts) {
    if (!part.indices.empty()) model.parts.push_back(std::move(part));
  }
  return model;
}

bool LooksLikeAsc(std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (asc_text::StartsWith(text.substr(start, end - start), "Tri-mesh")) return true;
    start = end + 1;
  }
  return false;
}
