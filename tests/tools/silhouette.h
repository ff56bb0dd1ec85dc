// The first frame's picture of a mesh as the programs lay it out (centred on the mean of its
// vertices, its farthest vertex at 180, turned 180 degrees about x, projected onto 320 x 200),
// as the pixels its faces cover, and how much two such pictures agree.
#pragma once

#include <array>
#include <vector>

#include "tests/tools/converter.h"

struct Coverage {
  std::vector<bool> pixels;  // 320 x 200, row by row
};

// Where the programs put a mesh: the mean of its vertices at the centre, its farthest vertex
// at 180.
struct Placement {
  std::array<double, 3> mean;
  double scale;
};
Placement PlacementOf(const LoadedMesh& mesh);

// The faces the programs show (anticlockwise on the screen), or every face when `bothSides`:
// the shape as a viewer that ignores winding shows it. Placed as the programs place it, or as
// `placement` says.
Coverage FirstFrame(const LoadedMesh& mesh, bool bothSides);
Coverage FirstFrame(const LoadedMesh& mesh, bool bothSides, const Placement& placement);

// The pixels both cover over the pixels either covers: 1 for the same picture.
double Overlap(const Coverage& a, const Coverage& b);
