// Winding: the demo shows a face when its vertices run anticlockwise seen from the viewer, so
// a solid's faces must run anticlockwise seen from outside, as the bundled models do.
#pragma once

#include "tools/model.h"

// Makes the faces of each connected piece of the part turn one way, across every edge that two
// faces share, and then outward: by the sign of the enclosed volume where the piece is closed,
// by the way most of its faces already ran where it is open. Returns the faces turned over.
size_t WindOutward(MeshPart& part);
