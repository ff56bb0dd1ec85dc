// Loader of the 3D Studio ASCII mesh format (.asc): Tri-mesh blocks of Vertex and Face lines.
#pragma once

#include "mesh/mesh.h"

// Empties the mesh, fills it from the named file and computes the face normals. With reverse
// true the order of each face's three vertices is reversed.
void LoadAsc(const char* fileName, MeshObject& mesh, bool reverse);
