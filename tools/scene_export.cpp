/*
 * Turns a model into the bytes of an exported file, all in memory. ExportScene first checks the
 * coordinates, then hands OBJ and PLY to their own writers and builds an assimp scene for the
 * rest. For a .gltf it also puts the buffer's final name into the JSON. NamesAsBuffer later
 * searches a file for that same name, so both must build it with PercentEncoded.
 */
#include "tools/scene_export.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "tools/failure.h"
#include "tools/plain_export.h"
#include "tools/up_axis.h"

namespace fs = std::filesystem;

namespace {

// Obj and Ply fall through to the empty id because ExportScene has returned before it would ask
// for theirs.
const char* ExporterId(Format format) {
  switch (format) {
    case Format::Stl:
      return "stlb";
    case Format::Gltf:
      return "gltf2";
    case Format::Glb:
      return "glb2";
    case Format::Obj:
    case Format::Ply:
    case Format::Asc:
      break;
  }
  return "";
}

// OBJ is missing here although it is Y-up: ObjText gets the model unturned.
bool IsYUpFormat(Format format) {
  return format == Format::Gltf || format == Format::Glb;
}

// The mesh owns the arrays made here and its destructor frees them with delete[], so each must
// come from new[].
aiMesh* ToMesh(const MeshPart& part, bool yUp) {
  auto* mesh = new aiMesh;
  mesh->mName = part.name;
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mMaterialIndex = 0;
  mesh->mNumVertices = static_cast<unsigned>(part.vertices.size());
  mesh->mVertices = new aiVector3D[part.vertices.size()];
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    const Position p = yUp ? ZUpToYUp(part.vertices[i]) : part.vertices[i];
    mesh->mVertices[i] =
        aiVector3D(static_cast<ai_real>(p.x), static_cast<ai_real>(p.y), static_cast<ai_real>(p.z));
  }
  mesh->mNumFaces = static_cast<unsigned>(part.FaceCount());
  mesh->mFaces = new aiFace[part.FaceCount()];
  for (size_t f = 0; f < part.FaceCount(); ++f) {
    aiFace& face = mesh->mFaces[f];
    face.mNumIndices = 3;
    // Face f takes the three indices from f * 3 on: face 2 has those at 6, 7 and 8.
    face.mIndices =
        new unsigned[3]{part.indices[f * 3], part.indices[f * 3 + 1], part.indices[f * 3 + 2]};
  }
  return mesh;
}

// One node under the root for each part, named as the part, and one plain material.
std::unique_ptr<aiScene> ToScene(const Model& model, bool yUp) {
  // From here the scene owns every node, mesh and material hung on it, and frees them when the
  // pointer goes.
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("root");
  scene->mNumMaterials = 1;
  scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
  const size_t parts = model.parts.size();
  scene->mNumMeshes = static_cast<unsigned>(parts);
  scene->mMeshes = new aiMesh*[parts];
  scene->mRootNode->mNumChildren = static_cast<unsigned>(parts);
  scene->mRootNode->mChildren = new aiNode*[parts];
  for (size_t i = 0; i < parts; ++i) {
    scene->mMeshes[i] = ToMesh(model.parts[i], yUp);
    auto* node = new aiNode(model.parts[i].name);
    // Filling mChildren by hand does not set the way back up, so the parent is set here.
    node->mParent = scene->mRootNode;
    node->mNumMeshes = 1;
    // Node i names mesh i, which holds because both arrays are filled in the order of the parts.
    node->mMeshes = new unsigned[1]{static_cast<unsigned>(i)};
    scene->mRootNode->mChildren[i] = node;
  }
  return scene;
}

// A file that cannot be opened reads as empty, so NamesAsBuffer then answers false.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Copies the bytes, since the blob belongs to the exporter and goes with it when ExportScene
// returns.
std::string BytesOf(const aiExportDataBlob& blob) {
  return {static_cast<const char*>(blob.data), blob.size};
}

}  // namespace

ExportedFiles ExportScene(const Model& model, Format format, const std::string& path) {
  for (const MeshPart& part : model.parts) {
    for (const Position& p : part.vertices) {
      // Checked in double before any narrowing: 1e39 is refused, as a float ends near 3.4e38, and
      // so is infinity.
      if (std::fabs(p.x) > FLT_MAX || std::fabs(p.y) > FLT_MAX || std::fabs(p.z) > FLT_MAX) {
        throw BadFile(path, "the model has coordinates beyond the range of its 32-bit numbers");
      }
    }
  }
  if (format == Format::Obj) return {ObjText(model), {}};
  if (format == Format::Ply) return {PlyBytes(model), {}};
  const std::unique_ptr<aiScene> scene = ToScene(model, IsYUpFormat(format));
  // In memory: the file under a plain name, whose buffer name assimp gives the buffer as it is.
  Assimp::ExportProperties properties;
  properties.SetPropertyString(AI_CONFIG_EXPORT_BLOB_NAME, "model.gltf");
  Assimp::Exporter exporter;
  const aiExportDataBlob* blob =
      exporter.ExportToBlob(scene.get(), ExporterId(format), 0, &properties);
  if (blob == nullptr) {
    throw BadFile(path, std::string("assimp cannot write it: ") + exporter.GetErrorString());
  }
  // The other formats are a single blob; a .gltf comes as a chain, the JSON first and its buffer
  // next.
  if (format != Format::Gltf) return {BytesOf(*blob), {}};
  // The buffer named again, as a URI must be.
  if (blob->next == nullptr) throw BadFile(path, "assimp wrote no buffer for it");
  std::string text = BytesOf(*blob);
  // With its quotes the name matches a whole JSON string, not a piece of a longer one.
  const std::string quoted = "\"" + std::string(blob->next->name.C_Str()) + "\"";
  const size_t at = text.find(quoted);
  if (at == std::string::npos) throw BadFile(path, "assimp wrote no buffer for it");
  text.replace(at, quoted.size(), "\"" + PercentEncoded(BufferName(path)) + "\"");
  return {text, BytesOf(*blob->next)};
}

// Only the last extension changes and the folder is dropped: out/part.v2.gltf gives part.v2.bin.
std::string BufferName(const std::string& gltf) {
  return fs::path(gltf).replace_extension(".bin").filename().string();
}

std::string PercentEncoded(const std::string& name) {
  std::string encoded;
  for (const char c : name) {
    // Unsigned, because isalnum takes no negative values and %02X would print a negative char with
    // eight digits. A space becomes %20, and a two-byte UTF-8 letter two escapes.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      encoded += escape;
    }
  }
  return encoded;
}

bool NamesAsBuffer(const std::string& gltf, const std::string& bin) {
  const std::string text = ReadWhole(gltf);
  // `bin` comes in plain and is encoded here. The search is textual: it knows one space or none
  // after the colon, and any other spacing counts as not named.
  const std::string uri = "\"" + PercentEncoded(bin) + "\"";
  return text.find("\"uri\": " + uri) != std::string::npos ||
         text.find("\"uri\":" + uri) != std::string::npos;
}
