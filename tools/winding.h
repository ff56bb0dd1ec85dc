// Winding: the demo shows a face when its vertices run anticlockwise seen from the viewer, so
// a solid's faces must run anticlockwise seen from outside, as the bundled models do.
#pragma once

#include <vector>

#include "tools/model.h"

struct Winding {
  size_t turned = 0;  // faces turned over
  size_t unsure = 0;  // faces of pieces that cannot run one way: some may not show
};

// Turns the faces of each connected piece of the part to run one way across every edge that
// two faces share, and that way outward: by the sign of the volume they enclose where the
// piece is closed or nearly so; otherwise to the side that most of its surface faces away from
// the piece's centre, or, for a flat piece, away from `modelCentre`. A piece with an edge of
// more than two faces, or twisted like a Moebius strip, is wound as far as it goes and counted
// as unsure. With `closedOnly`, only closed pieces are turned, the others kept as they run.
Winding WindOutward(MeshPart& part, const Position& modelCentre, bool closedOnly = false);
