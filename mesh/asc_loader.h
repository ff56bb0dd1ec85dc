// Loader of the 3D Studio ASCII mesh format (.asc): Tri-mesh blocks of Vertex and Face lines.
// It is the one reader of the format: the programs load with it at their edition's capacity,
// ascconv with the unbounded reader, the same source built to hold 32767 vertices and faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh.h"

// One block as the loader read it: the object's name (empty when no line names it), the counts
// its Tri-mesh line declares, and the vertices and faces of the mesh that came from it, first
// to last, counted from 1 (none when last < first). The faces are those kept after the load.
struct AscBlockRead {
  std::string name;
  int32_t declaredVertices;
  int32_t declaredFaces;
  int32_t firstVertex;
  int32_t lastVertex;
  int32_t firstFace;
  int32_t lastFace;
};

// Empties the mesh, fills it from the named file and computes the face normals. With reverse
// true the order of each face's three vertices is reversed. With blocks given, each block the
// load reached is added to them, the one it ended in too.
void LoadAsc(const char* fileName, MeshObject& mesh, bool reverse,
             std::vector<AscBlockRead>* blocks = nullptr);
