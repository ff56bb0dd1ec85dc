#include "tools/scene_import.h"

#include <assimp/commonMetaData.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/confined_io.h"
#include "tools/failure.h"
#include "tools/text_vertices.h"
#include "tools/weld.h"

namespace {

// A node's transform in double precision, rows of four.
struct Transform {
  double m[3][4];
};

constexpr Transform Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// Undoes assimp's turn (x, y, z) -> (x, z, -y): (x, y, z) -> (x, -z, y).
constexpr Transform UndoTurn = {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}};

Transform Times(const Transform& a, const aiMatrix4x4& b) {
  const double rows[3][4] = {
      {b.a1, b.a2, b.a3, b.a4}, {b.b1, b.b2, b.b3, b.b4}, {b.c1, b.c2, b.c3, b.c4}};
  Transform product{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = c == 3 ? a.m[r][3] : 0.0;
      for (int k = 0; k < 3; ++k) sum += a.m[r][k] * rows[k][c];
      product.m[r][c] = sum;
    }
  }
  return product;
}

double Determinant(const Transform& t) {
  const auto& m = t.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Position Apply(const Transform& t, const Position& v) {
  const auto& m = t.m;
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3],
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3],
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]};
}

// The tag of a vertex read from tagged text: its number among `exact`, the positions read in
// double. Every vertex of such a scene has one (AllTagged).
size_t TagOf(const aiMesh& mesh, unsigned v, const std::vector<Position>& exact) {
  const aiVector3D& tag = mesh.mTextureCoords[0][v];
  return TagNumber(tag.x, tag.y, tag.z, exact.size()).value();
}

// A vertex's position: the one read in double where `exact` holds them, or assimp's.
Position PositionOf(const aiMesh& mesh, unsigned v, const std::vector<Position>* exact) {
  if (exact != nullptr) return (*exact)[TagOf(mesh, v, *exact)];
  const aiVector3D& p = mesh.mVertices[v];
  return {p.x, p.y, p.z};
}

// The root's turn is exactly (x, y, z) -> (x, z, -y), as the turning importers set it.
bool IsAssimpTurn(const aiMatrix4x4& m) {
  const aiMatrix4x4 turn(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
  return m == turn;
}

std::string MetadataText(const aiScene& scene, const char* key) {
  aiString text;
  if (scene.mMetaData != nullptr && scene.mMetaData->Get(key, text)) return text.C_Str();
  return "";
}

void ReadUpAxis(const aiScene& scene, SourceFacts& facts) {
  int32_t axis = -1;
  int32_t sign = 1;
  if (scene.mMetaData == nullptr || !scene.mMetaData->Get("UpAxis", axis)) return;
  scene.mMetaData->Get("UpAxisSign", sign);
  facts.upAxis = axis;
  facts.upAxisSign = sign < 0 ? -1 : 1;
}

// The triangles of one mesh placed by `place`; its points and lines only counted. A transform
// that mirrors the mesh reverses each triangle, so that it keeps its side out.
void AddMesh(const aiMesh& mesh, const Transform& place, const std::string& name, Model& model,
             const std::string& path, const std::vector<Position>* exact) {
  MeshPart part{name.empty() ? mesh.mName.C_Str() : name, {}, {}};
  const bool mirrored = Determinant(place) < 0;
  for (unsigned f = 0; f < mesh.mNumFaces && mesh.mFaces != nullptr; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mIndices == nullptr) continue;
    if (face.mNumIndices == 1) ++model.facts.droppedPoints;
    if (face.mNumIndices == 2) ++model.facts.droppedLines;
    if (face.mNumIndices != 3) continue;
    for (unsigned k = 0; k < 3; ++k) {
      if (face.mIndices[k] >= mesh.mNumVertices || mesh.mVertices == nullptr) {
        throw BadFile(path, "a face names a vertex that the file does not have");
      }
    }
    const unsigned order[3] = {0, mirrored ? 2u : 1u, mirrored ? 1u : 2u};
    for (const unsigned k : order) part.indices.push_back(face.mIndices[k]);
  }
  if (part.indices.empty()) return;
  part.vertices.reserve(mesh.mNumVertices);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    const Position p = Apply(place, PositionOf(mesh, v, exact));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      throw BadFile(path, "a vertex has a coordinate that is not a finite number");
    }
    part.vertices.push_back(p);
  }
  model.facts.readVertices += part.vertices.size();
  Weld(part);  // here, where it shrinks what goes through the pipe
  if (!part.indices.empty()) model.parts.push_back(std::move(part));
}

// Every node from the root down, each with the product of the transforms above it.
void AddNodes(const aiScene& scene, const Transform& start, Model& model, const std::string& path,
              const std::vector<Position>* exact) {
  std::vector<std::pair<const aiNode*, Transform>> pending = {{scene.mRootNode, start}};
  while (!pending.empty()) {
    const auto [node, above] = pending.back();
    pending.pop_back();
    const Transform place = Times(above, node->mTransformation);
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (node->mMeshes[i] >= scene.mNumMeshes || scene.mMeshes[node->mMeshes[i]] == nullptr) {
        throw BadFile(path, "a node names a mesh that the file does not have");
      }
      AddMesh(*scene.mMeshes[node->mMeshes[i]], place, node->mName.C_Str(), model, path, exact);
    }
    for (unsigned i = node->mNumChildren; i > 0 && node->mChildren != nullptr; --i) {
      if (node->mChildren[i - 1] != nullptr) pending.push_back({node->mChildren[i - 1], place});
    }
  }
}

// The importers that turn the file's Z-up coordinates to assimp's Y-up through the scene's
// root node, which the reading undoes.
bool TurnsToYUp(const std::string& importer) {
  return importer == "Discreet 3DS Importer" || importer == "ASE Importer" ||
         importer == "Collada Importer";
}

// The JSON of a glTF: the whole of a .gltf, the first chunk of a binary .glb; empty for any
// other file.
std::string GltfJson(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char header[20] = {};
  file.read(header, sizeof header);
  if (file.gcount() == sizeof header && std::string_view(header, 4) == "glTF") {
    uint32_t length = 0;
    std::memcpy(&length, header + 12, sizeof length);
    std::string json(std::min<uint32_t>(length, 64U << 20), '\0');
    file.read(json.data(), static_cast<std::streamsize>(json.size()));
    json.resize(static_cast<size_t>(file.gcount()));
    return json;
  }
  std::string lower = std::filesystem::path(path).extension().string();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != ".gltf") return {};
  file.clear();
  file.seekg(0);
  std::ostringstream json;
  json << file.rdbuf();
  return json.str();
}

// The names in the glTF's "extensionsUsed" list.
std::vector<std::string> ExtensionsUsed(const std::string& json) {
  std::vector<std::string> names;
  const size_t key = json.find("\"extensionsUsed\"");
  if (key == std::string::npos) return names;
  const size_t open = json.find('[', key), close = json.find(']', key);
  if (open == std::string::npos || close == std::string::npos || close < open) return names;
  for (size_t at = json.find('"', open); at != std::string::npos && at < close;) {
    const size_t end = json.find('"', at + 1);
    if (end == std::string::npos || end > close) break;
    names.push_back(json.substr(at + 1, end - at - 1));
    at = json.find('"', end + 1);
  }
  return names;
}

// Whether assimp reads what the extension adds (FB_ngon_encoding: polygons as triangle fans,
// which assimp's own exporter writes), or what it adds (materials, pictures, lights) is nothing
// the conversion keeps.
bool ReadOrUnneeded(const std::string& extension) {
  for (const char* prefix :
       {"KHR_materials_", "KHR_texture_", "EXT_texture_", "MSFT_texture_", "KHR_lights_",
        "KHR_binary_glTF", "KHR_draco_mesh_compression", "FB_ngon_encoding"}) {
    if (extension.starts_with(prefix)) return true;
  }
  return false;
}

// A line for each glTF extension whose additions are missing from what assimp read.
void NoteUnreadExtensions(const std::string& path, std::vector<std::string>& notes) {
  for (const std::string& extension : ExtensionsUsed(GltfJson(path))) {
    if (ReadOrUnneeded(extension)) continue;
    notes.push_back(
        "uses the glTF extension " + extension +
        ", which assimp does not read: what it adds is missing" +
        (extension == "EXT_mesh_gpu_instancing" ? " (each instanced mesh is there once)" : ""));
  }
}

// The steps of the reading: those of the file, and those on the shape, after which a tagged
// scene's positions are looked up.
constexpr unsigned ReadSteps = aiProcess_RemoveComponent;
constexpr unsigned ShapeSteps = aiProcess_Triangulate | aiProcess_SortByPType;
constexpr unsigned Steps = ReadSteps | ShapeSteps;

// Only the positions and the faces are kept: the rest would cost memory for nothing.
void KeepOnlyShape(Assimp::Importer& importer) {
  importer.SetPropertyInteger(
      AI_CONFIG_PP_RVC_FLAGS,
      aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS | aiComponent_COLORS |
          aiComponent_TEXCOORDS | aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
          aiComponent_TEXTURES | aiComponent_LIGHTS | aiComponent_CAMERAS | aiComponent_MATERIALS);
}

// The model of the scene assimp read from `path` (or from bytes), `files` telling what it
// refused and skipped; `source` is the file whose glTF extensions are looked at, or empty;
// `exact` the positions in double that a scene read from tagged text names by its tags.
Model ModelOf(const Assimp::Importer& importer, const aiScene* scene, const ConfinedIOSystem& files,
              const std::string& path, const std::vector<std::string>& allowed,
              const std::string& source, const std::vector<Position>* exact = nullptr) {
  if (!files.Refused().empty()) {
    throw BadFile(path, "refers to " + files.Refused() + ", not a regular file inside the " +
                            (allowed.empty() ? "model's folder" : "folders it may read") +
                            ": not read (--allow DIR lets it read another)");
  }
  if (scene == nullptr) {
    const std::string reason = importer.GetErrorString();
    if (reason == "std::bad_alloc") throw std::bad_alloc();  // assimp caught the memory limit
    throw BadFile(path, reason.empty() ? "assimp cannot read it" : "assimp: " + reason);
  }
  Model model;
  for (const std::string& name : files.Skipped()) {
    model.facts.notes.push_back("refers to " + name +
                                ", not a regular file inside the folder, but a material or "
                                "picture, which the conversion does not use: skipped");
  }
  if (!source.empty()) NoteUnreadExtensions(source, model.facts.notes);
  model.facts.format = MetadataText(*scene, AI_METADATA_SOURCE_FORMAT);
  model.facts.exact = exact != nullptr;
  ReadUpAxis(*scene, model.facts);
  if (scene->mRootNode == nullptr || scene->mMeshes == nullptr) return model;
  Transform start = Identity;
  if (TurnsToYUp(model.facts.format) && IsAssimpTurn(scene->mRootNode->mTransformation)) {
    start = UndoTurn;
    model.facts.turnUndone = true;
  }
  AddNodes(*scene, start, model, path, exact);
  return model;
}

// Positions as a float holds them for triangulating: as they are where a float holds the model
// to a ten-thousandth of its size (triangulated then as assimp alone would), else moved and
// scaled into a box of side 1 about the origin, so that a float holds the shape wherever the
// model lies and whatever its size. Halves keep it from overflowing; a box without size or of no
// finite one (a model then refused) takes every position to the origin.
class FloatSpace {
 public:
  explicit FloatSpace(const std::vector<Position>& positions) {
    Position low = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Position& p : positions) {
      low = {std::min(low.x, p.x / 2), std::min(low.y, p.y / 2), std::min(low.z, p.z / 2)};
      high = {std::max(high.x, p.x / 2), std::max(high.y, p.y / 2), std::max(high.z, p.z / 2)};
    }
    const double side = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    const double largest = std::max({-low.x, -low.y, -low.z, high.x, high.y, high.z});
    if (!(side > 0 && std::isfinite(side))) return;
    if (largest < 1e30 && side > 1e-30 && largest * FLT_EPSILON <= side * 1e-4) {
      scale_ = 2;
      return;
    }
    centre_ = {low.x / 2 + high.x / 2, low.y / 2 + high.y / 2, low.z / 2 + high.z / 2};
    scale_ = 1 / side;
  }

  aiVector3D Of(const Position& p) const {
    return {static_cast<float>((p.x / 2 - centre_.x) * scale_),
            static_cast<float>((p.y / 2 - centre_.y) * scale_),
            static_cast<float>((p.z / 2 - centre_.z) * scale_)};
  }

 private:
  Position centre_ = {0, 0, 0};  // halved, as the positions are
  double scale_ = 0;
};

// Moves each vertex's tag, as assimp read it, into the mesh's first texture coordinates, which
// the steps on the shape carry along with it, and puts its position as a float holds it in its
// place, for triangulating. False where a vertex holds no tag.
bool MoveTagsAside(aiScene& scene, const std::vector<Position>& exact) {
  const FloatSpace space(exact);
  for (unsigned m = 0; m < scene.mNumMeshes && scene.mMeshes != nullptr; ++m) {
    aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr || mesh->mVertices == nullptr) continue;
    delete[] mesh->mTextureCoords[0];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 3;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      const aiVector3D tag = mesh->mVertices[v];
      const std::optional<size_t> number = TagNumber(tag.x, tag.y, tag.z, exact.size());
      if (!number) return false;
      mesh->mTextureCoords[0][v] = tag;
      mesh->mVertices[v] = space.Of(exact[*number]);
    }
  }
  return true;
}

// Every vertex of every mesh still holds its tag.
bool AllTagged(const aiScene& scene, size_t count) {
  for (unsigned m = 0; m < scene.mNumMeshes && scene.mMeshes != nullptr; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr || mesh->mVertices == nullptr) continue;
    const aiVector3D* tags = mesh->mTextureCoords[0];
    if (tags == nullptr) return false;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      if (!TagNumber(tags[v].x, tags[v].y, tags[v].z, count)) return false;
    }
  }
  return true;
}

// The model of the tagged text that assimp read as `scene`, in the format of `format`, each
// position the one read in double; empty where assimp read no such scene from it (the original
// is then read by assimp alone, which says what is wrong with it).
std::optional<Model> ExactModel(Assimp::Importer& importer, const aiScene* scene,
                                const ConfinedIOSystem& files, TextFormat format,
                                const TaggedText& tagged, const std::string& path,
                                const std::vector<std::string>& allowed) {
  const bool read = scene != nullptr &&
                    MetadataText(*scene, AI_METADATA_SOURCE_FORMAT) == ImporterOf(format) &&
                    MoveTagsAside(*const_cast<aiScene*>(scene), tagged.positions);
  scene = read ? importer.ApplyPostProcessing(ShapeSteps) : nullptr;
  if (scene != nullptr && !AllTagged(*scene, tagged.positions.size())) scene = nullptr;
  if (scene == nullptr && files.Refused().empty()) return {};
  return ModelOf(importer, scene, files, path, allowed, "", &tagged.positions);
}

// The file's text where its first bytes may be the text form of `format`; empty where not, or
// where it cannot be read.
std::string TextOf(const std::string& path, TextFormat format) {
  std::ifstream file(path, std::ios::binary);
  std::string text(4096, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto head = static_cast<size_t>(file.gcount());
  text.resize(head);
  if (!MayBeText(text, format)) return {};
  std::error_code error;
  const auto size = static_cast<size_t>(std::filesystem::file_size(path, error));
  if (error || size <= head) return text;
  text.resize(size);
  file.read(text.data() + head, static_cast<std::streamsize>(size - head));
  text.resize(head + static_cast<size_t>(file.gcount()));
  return text;
}

// The model at `source` (`path` through its links) read with its coordinates in double, where
// it is the text form of `format` that the tagging knows.
std::optional<Model> ImportExactly(TextFormat format, const std::string& path,
                                   const std::string& source,
                                   const std::vector<std::string>& allowed) {
  const std::optional<TaggedText> tagged = TagVertices(TextOf(source, format), format);
  if (!tagged) return {};
  Assimp::Importer importer;
  KeepOnlyShape(importer);
  auto* files = new ConfinedIOSystem(path, allowed);  // the importer owns it
  files->ReadInstead(source, &tagged->text);
  importer.SetIOHandler(files);
  return ExactModel(importer, importer.ReadFile(source, ReadSteps), *files, format, *tagged, path,
                    allowed);
}

// The model of the bytes, read with its coordinates in double, where assimp read them as the
// text form of `format`.
std::optional<Model> ImportBytesExactly(TextFormat format, const std::string& bytes,
                                        const std::string& name,
                                        const std::vector<std::string>& allowed) {
  const std::optional<TaggedText> tagged = TagVertices(bytes, format);
  if (!tagged) return {};
  Assimp::Importer importer;
  KeepOnlyShape(importer);
  auto* files = new ConfinedIOSystem("", allowed);  // the importer owns it
  importer.SetIOHandler(files);
  const aiScene* scene =
      importer.ReadFileFromMemory(tagged->text.data(), tagged->text.size(), ReadSteps);
  return ExactModel(importer, scene, *files, format, *tagged, name, allowed);
}

}  // namespace

Model ImportScene(const std::string& path, const std::vector<std::string>& allowed, bool exact) {
  // Through a symbolic link the files it names are beside its target.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  const std::string source = error ? path : target.string();
  if (const std::optional<TextFormat> format = TextFormatOfName(source); format && exact) {
    if (std::optional<Model> model = ImportExactly(*format, path, source, allowed)) {
      return std::move(*model);
    }
  }
  Assimp::Importer importer;
  KeepOnlyShape(importer);
  auto* files = new ConfinedIOSystem(path, allowed);  // the importer owns it
  importer.SetIOHandler(files);
  return ModelOf(importer, importer.ReadFile(source, Steps), *files, path, allowed, source);
}

Model ImportBytes(const std::string& bytes, const std::string& name,
                  const std::vector<std::string>& allowed) {
  Assimp::Importer importer;
  KeepOnlyShape(importer);
  auto* files = new ConfinedIOSystem("", allowed);  // the importer owns it
  importer.SetIOHandler(files);
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), Steps);
  Model model = ModelOf(importer, scene, *files, name, allowed, "");
  // Its format told by assimp: a text one is read again, in double.
  if (const std::optional<TextFormat> format = TextFormatOfImporter(model.facts.format)) {
    if (std::optional<Model> exact = ImportBytesExactly(*format, bytes, name, allowed)) {
      return std::move(*exact);
    }
  }
  return model;
}
