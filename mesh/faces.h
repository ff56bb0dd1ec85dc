// One projected face: the front-face test and the flat scan-line fill.
#pragma once

#include "gfx13/display.h"
#include "mesh/mesh.h"

// True when the first three vertices of the face run clockwise on the screen.
bool IsFrontFacing(const FaceRec& face, const MeshObject& mesh);

// Fills the projected face in its color.
void FillFace(const MeshObject& mesh, const FaceRec& face, BufferSegment surface);
