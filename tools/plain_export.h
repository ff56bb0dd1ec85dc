// Writing OBJ and binary PLY directly: every object its own "o" group in OBJ, without normals
// (a reader then shades each face by its own corners, never by normals that belie them), and
// one face list named vertex_indices in PLY, as most readers expect.
#pragma once

#include <string>

#include "tools/model.h"

// The text of an OBJ, Y-up: each object's vertices and faces; coordinates in nine significant
// digits, as many as a float holds, whatever the model's scale.
std::string ObjText(const Model& model);

// The bytes of a little-endian binary PLY: the vertices of every object as floats, then the
// faces as lists of three ints.
std::string PlyBytes(const Model& model);
