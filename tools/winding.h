// Winding: the demo shows a face when its vertices run anticlockwise seen from the viewer, so
// a solid's faces must run anticlockwise seen from outside, as the bundled models do.
#pragma once

#include <vector>

#include "tools/model.h"

struct Winding {
  size_t turned = 0;  // faces turned over
  size_t unsure = 0;  // faces of pieces that cannot run one way: some may not show
};

// Turns the faces of each connected piece of every part to run one way across every edge that
// two faces share, and that way outward: by the sign of the volume they enclose where the piece
// is closed; otherwise to the side that views of the whole model from all round see, so that a
// piece that meets others in cracks or T-junctions is judged as the surface it belongs to; where
// the views see both sides alike (a sheet, or a piece hidden inside), by the volume where the
// piece is nearly closed, else to the side that most of its surface faces away from the piece's
// centre, or, for a flat piece, away from the model's centre. A face that repeats another's
// corners turns with it. A piece with an edge of more than two faces, or twisted like a Moebius
// strip, is counted as unsure, and each of its faces that the views clearly see from one side is
// turned to it. With `closedOnly`, only closed pieces are turned, the others kept as they run.
Winding WindOutward(std::vector<MeshPart>& parts, bool closedOnly = false);

struct BothSides {
  size_t added = 0;     // faces added, each the back of one that views see from behind
  size_t oneSided = 0;  // faces seen from behind that no face was left for
};

// Gives every face whose back the views from all round see (a sheet, a leaf, the inside of an
// open box) a face turned the other way over the same corners, those seen most from behind
// first, while the parts hold fewer than `maxFaces` faces.
BothSides ShowBothSides(std::vector<MeshPart>& parts, size_t maxFaces);
