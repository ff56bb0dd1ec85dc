// The loader reads through the emulated PC's files, which end the program with a run-time error
// when a read fails: here that ends the child, whose exit code the parent reports. The loader
// joins the blocks into one mesh; a second look at the text finds each block's name and vertex
// count, by which the mesh is parted again.
#include "tools/asc_input.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "mesh/asc_loader.h"
#include "tools/failure.h"

namespace {

struct BlockHeading {
  std::string name;
  long vertices, faces;
};

long CountAfter(const std::string& line, const char* word) {
  const size_t at = line.find(word);
  if (at == std::string::npos) return -1;
  const size_t colon = line.find(':', at);
  return colon == std::string::npos ? -1 : std::strtol(&line[colon + 1], nullptr, 10);
}

// The blocks as the text names them: each Tri-mesh line's vertex count, and the name of the
// "Named object" line before it.
std::vector<BlockHeading> Headings(const std::string& path) {
  std::vector<BlockHeading> headings;
  std::ifstream in(path, std::ios::binary);
  std::string name;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Named object:") != std::string::npos) {
      const size_t open = line.find('"'), close = line.rfind('"');
      name = open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1)
                                                       : std::string();
    } else if (line.find("Tri-mesh") != std::string::npos) {
      headings.push_back({name, CountAfter(line, "Vertices"), CountAfter(line, "Faces")});
      name.clear();
    }
  }
  return headings;
}

// The mesh's vertices from `first` to `last` (counted from 1) and the faces whose corners all
// lie among them; false when a face lies in no block.
bool PartBlocks(const MeshObject& mesh, const std::vector<BlockHeading>& headings,
                std::vector<MeshPart>& parts) {
  int first = 1;
  std::vector<int> starts;
  for (const BlockHeading& heading : headings) {
    if (heading.vertices < 0 || first > mesh.vertexCount) break;
    const int last = std::min<long>(mesh.vertexCount, first + heading.vertices - 1);
    MeshPart part{heading.name, {}, {}};
    for (int i = first; i <= last; ++i) {
      const Point3D& v = mesh.vertices[i];
      part.vertices.push_back({v.x, v.y, v.z});
    }
    starts.push_back(first);
    parts.push_back(std::move(part));
    first = last + 1;
  }
  if (first != mesh.vertexCount + 1) return false;
  for (int i = 1; i <= mesh.faceCount; ++i) {
    const FaceRec& face = mesh.faces[i];
    const auto block =
        std::upper_bound(starts.begin(), starts.end(), face.idx[1]) - starts.begin() - 1;
    const int start = starts[static_cast<size_t>(block)];
    MeshPart& part = parts[static_cast<size_t>(block)];
    for (int k = 1; k <= 3; ++k) {
      const int local = face.idx[k] - start;
      if (local < 0 || local >= static_cast<int>(part.vertices.size())) return false;
      part.indices.push_back(static_cast<uint32_t>(local));
    }
  }
  return true;
}

// Throws Failure when the blocks declare more than the loader holds, or more than the file has.
void CheckCounts(const std::string& path, const std::vector<BlockHeading>& headings,
                 const MeshObject& mesh) {
  long vertices = 0, faces = 0;
  for (const BlockHeading& heading : headings) {
    vertices += std::max(heading.vertices, 0L);
    faces += std::max(heading.faces, 0L);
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

Model ReadAsc(const std::string& path) {
  const auto mesh = std::make_unique<MeshObject>();
  LoadAsc(path.c_str(), *mesh, false);
  const std::vector<BlockHeading> headings = Headings(path);
  CheckCounts(path, headings, *mesh);
  Model model;
  model.facts.format = AscFormatName;
  std::vector<MeshPart> parts;
  if (!PartBlocks(*mesh, headings, parts)) {
    // Faces that join blocks: the file as one object.
    parts.assign(1, MeshPart{std::filesystem::path(path).stem().string(), {}, {}});
    for (int i = 1; i <= mesh->vertexCount; ++i) {
      const Point3D& v = mesh->vertices[i];
      parts[0].vertices.push_back({v.x, v.y, v.z});
    }
    for (int i = 1; i <= mesh->faceCount; ++i) {
      for (int k = 1; k <= 3; ++k) parts[0].indices.push_back(mesh->faces[i].idx[k] - 1);
    }
  }
  for (MeshPart& part : parts) {
    if (!part.indices.empty()) model.parts.push_back(std::move(part));
  }
  return model;
}
