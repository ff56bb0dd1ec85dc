// Welding: vertices at the same position become one, so that a surface read as separate
// triangles (STL, or OBJ through assimp) is closed again.
#pragma once

#include "tools/model.h"

// Welds the part's vertices by position, drops the triangles that then name one vertex twice
// and the vertices that no triangle uses. Vertices keep the order in which triangles first use
// them. Returns the number of triangles dropped.
size_t Weld(MeshPart& part);
