// Winding: the demo shows a face when its vertices run anticlockwise seen from the viewer, so
// a solid's faces must run anticlockwise seen from outside, as the bundled models do.
#pragma once

#include "tools/model.h"

// Turns the faces of each closed piece of the part (each edge shared by two faces) to run one
// way across every edge, and that way outward, by the sign of the volume they enclose. Open
// pieces are left as they are: they have no outside. Returns the faces turned over.
size_t WindOutward(MeshPart& part);
