// The .asc loader. A file holds blocks, each a Tri-mesh line with the vertex and face counts, a
// vertex heading and the Vertex lines, a face heading and the Face lines:
//
//   Tri-mesh, Vertices: 4     Faces: 2
//   Vertex list:
//   Vertex 0:  X:0  Y:0  Z:0
//   ...
//   Face list:
//   Face 0:    A:0 B:1 C:2
//
// Fields are found by cutting a line at its colons; the words before the colons are ignored.
// Vertex numbers count from 0 within their block. A missing colon, like the end of the file,
// ends the whole load and keeps what was read before it. A block's name is on the last line
// beginning with "Named object" that the search for its Tri-mesh line passes, between the line's
// first and last double quote.
#include "mesh/asc_loader.h"

#include <string_view>
#include <utility>

#include "mesh/asc_text.h"
#include "pc/files.h"

namespace {

using asc_text::CutAfterColon;
using asc_text::ParseNumber;
using asc_text::QuotedName;
using asc_text::StartsWith;
using asc_text::WholeNumber;

PcTextFile ascFile;
char lineText[PcMaxLineLength];
std::string_view line;  // the line last read, as cut so far

// Reads lines until one begins with the keyword. False when the file ends first: the line
// read when the end is reached is not examined, so the last line of a file is never used. With
// a name to fill, the lines passed on the way that name an object leave their name in it.
bool SearchFor(std::string_view keyword, std::string* name = nullptr) {
  do {
    line = std::string_view(lineText, PcTextReadLine(ascFile, lineText));
    if (PcTextEof(ascFile)) return false;
    if (name != nullptr && StartsWith(line, "Named object")) *name = QuotedName(line);
  } while (!StartsWith(line, keyword));
  return true;
}

// Cuts the line `cuts` times and reads the number then at its start; false when a cut finds
// no colon.
bool ReadField(int cuts, double& value) {
  for (int i = 0; i < cuts; ++i) {
    if (!CutAfterColon(line)) return false;
  }
  value = ParseNumber(line);
  return true;
}

// The low 16 bits of a whole number, as a count.
int16_t Count16(double value) {
  return static_cast<int16_t>(WholeNumber(value));
}

// A face's vertex number: the block's base plus the file's 0-based number plus 1, summed in 32
// bits and kept in 16.
int16_t VertexNumber(int16_t indexBase, double value) {
  return static_cast<int16_t>(static_cast<uint32_t>(indexBase) +
                              static_cast<uint32_t>(WholeNumber(value)) + 1u);
}

bool ReadVertex(MeshObject& mesh) {
  double x = 0;
  double y = 0;
  double z = 0;
  if (!SearchFor("Vertex")) return false;
  if (!ReadField(2, x) || !ReadField(1, y) || !ReadField(1, z)) return false;
  AddVertex(mesh, x, y, z);
  return true;
}

bool ReadFace(MeshObject& mesh, bool reverse, int16_t indexBase) {
  double a = 0;
  double b = 0;
  double c = 0;
  if (!SearchFor("Face")) return false;
  if (!ReadField(2, a) || !ReadField(1, b) || !ReadField(1, c)) return false;
  if (reverse) std::swap(a, c);
  FaceRec face;
  ClearFace(face);
  AddIndex(face, VertexNumber(indexBase, a));
  AddIndex(face, VertexNumber(indexBase, b));
  AddIndex(face, VertexNumber(indexBase, c));
  AddFace(mesh, face);
  return true;
}

// Reads the rest of a block after its Tri-mesh line into the mesh; false when the load ends
// inside it. Vertex numbers of later blocks are offset by the declared vertex count, however
// many vertices were stored.
bool ReadBlockBody(MeshObject& mesh, bool reverse, int16_t& indexBase, AscBlockRead& block) {
  double declaredVertices = 0;
  double declaredFaces = 0;
  if (!ReadField(1, declaredVertices)) return false;
  block.declaredVertices = WholeNumber(declaredVertices);
  if (!ReadField(1, declaredFaces)) return false;
  block.declaredFaces = WholeNumber(declaredFaces);
  const int16_t vertexCount = Count16(declaredVertices);
  const int16_t faceCount = Count16(declaredFaces);
  if (!SearchFor("Vertex")) return false;
  for (int i = 0; i < vertexCount; ++i) {
    if (!ReadVertex(mesh)) return false;
  }
  if (!SearchFor("Face")) return false;
  for (int i = 0; i < faceCount; ++i) {
    if (!ReadFace(mesh, reverse, indexBase)) return false;
  }
  indexBase = static_cast<int16_t>(indexBase + vertexCount);
  return true;
}

// Reads one block into the mesh, and adds what it read to the blocks when they are asked for;
// false when the load ends inside it or before it.
bool ReadBlock(MeshObject& mesh, bool reverse, int16_t& indexBase,
               std::vector<AscBlockRead>* blocks) {
  AscBlockRead block{};
  if (!SearchFor("Tri-mesh", blocks != nullptr ? &block.name : nullptr)) return false;
  block.firstVertex = mesh.vertexCount + 1;
  block.firstFace = mesh.faceCount + 1;
  const bool whole = ReadBlockBody(mesh, reverse, indexBase, block);
  block.lastVertex = mesh.vertexCount;
  block.lastFace = mesh.faceCount;
  if (blocks != nullptr) blocks->push_back(std::move(block));
  return whole;
}

bool NamesLoadedVertices(const FaceRec& face, int16_t vertexCount) {
  for (int i = 1; i <= face.count; ++i) {
    if (face.idx[i] < 1 || face.idx[i] > vertexCount) return false;
  }
  return true;
}

// Of the faces first to last, those naming stored vertices are moved down behind the `kept`
// faces before them, in their order.
void KeepFacesInsideMesh(MeshObject& mesh, int first, int last, int16_t& kept) {
  for (int i = first; i <= last; ++i) {
    if (NamesLoadedVertices(mesh.faces[i], mesh.vertexCount)) mesh.faces[++kept] = mesh.faces[i];
  }
}

// Faces naming a vertex that was never stored (a wrong number in the file, or a vertex beyond
// the capacity) are dropped; the others keep their order, and the blocks' face numbers follow.
void DropFacesOutsideMesh(MeshObject& mesh, std::vector<AscBlockRead>* blocks) {
  int16_t kept = 0;
  if (blocks == nullptr) {
    KeepFacesInsideMesh(mesh, 1, mesh.faceCount, kept);
  } else {
    for (AscBlockRead& block : *blocks) {
      const int32_t first = kept + 1;
      KeepFacesInsideMesh(mesh, block.firstFace, block.lastFace, kept);
      block.firstFace = first;
      block.lastFace = kept;
    }
  }
  mesh.faceCount = kept;
}

}  // namespace

void LoadAsc(const char* fileName, MeshObject& mesh, bool reverse,
             std::vector<AscBlockRead>* blocks) {
  InitMesh(mesh);
  if (blocks != nullptr) blocks->clear();
  int16_t indexBase = 0;
  PcTextOpen(ascFile, fileName);
  while (!PcTextEof(ascFile) && ReadBlock(mesh, reverse, indexBase, blocks)) {
  }
  PcTextClose(ascFile);
  DropFacesOutsideMesh(mesh, blocks);
  ComputeNormals(mesh);
}
