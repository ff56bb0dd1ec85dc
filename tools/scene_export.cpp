#include "tools/scene_export.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <cfloat>
#include <cmath>
#include <memory>

#include "tools/failure.h"
#include "tools/up_axis.h"

namespace {

const char* ExporterId(Format format) {
  switch (format) {
    case Format::Obj:
      return "objnomtl";
    case Format::Stl:
      return "stlb";
    case Format::Ply:
      return "plyb";
    case Format::Gltf:
      return "gltf2";
    case Format::Glb:
      return "glb2";
    case Format::Asc:
      break;
  }
  return "";
}

bool IsYUpFormat(Format format) {
  return format == Format::Obj || format == Format::Gltf || format == Format::Glb;
}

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
    face.mIndices =
        new unsigned[3]{part.indices[f * 3], part.indices[f * 3 + 1], part.indices[f * 3 + 2]};
  }
  return mesh;
}

// One node under the root for each part, named as the part, and one plain material.
std::unique_ptr<aiScene> ToScene(const Model& model, bool yUp) {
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
    node->mParent = scene->mRootNode;
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{static_cast<unsigned>(i)};
    scene->mRootNode->mChildren[i] = node;
  }
  return scene;
}

}  // namespace

void ExportScene(const Model& model, Format format, const std::string& path,
                 const std::string& shownPath) {
  for (const MeshPart& part : model.parts) {
    for (const Position& p : part.vertices) {
      if (std::fabs(p.x) > FLT_MAX || std::fabs(p.y) > FLT_MAX || std::fabs(p.z) > FLT_MAX) {
        throw BadFile(shownPath,
                      "the model has coordinates beyond the range of its 32-bit numbers");
      }
    }
  }
  const std::unique_ptr<aiScene> scene = ToScene(model, IsYUpFormat(format));
  Assimp::Exporter exporter;
  if (exporter.Export(scene.get(), ExporterId(format), path) != AI_SUCCESS) {
    throw BadFile(shownPath, std::string("assimp cannot write it: ") + exporter.GetErrorString());
  }
}
