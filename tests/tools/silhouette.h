// The first frame's picture of a mesh as the programs lay it out (centred on the mean of its
// vertices, its farthest vertex at 180, turned 180 degrees about x, projected onto 320 x 200),
// as the pixels its faces cover, and how much two such pictures agree.
#pragma once

#include <array>
#include <vector>

#include "tests/tools/converter.h"
#include "tools/model.h"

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

// Every part in one mesh.
LoadedMesh AsOneMesh(const std::vector<MeshPart>& parts);

// The mesh turned by `angle` about the vertical.
LoadedMesh Turned(LoadedMesh mesh, double angle);

// The first frames of a mesh drawn from both sides in five turns about the vertical, each
// placed as the programs place it: what a fitted mesh is measured against.
struct TurnedFrames {
  std::vector<Placement> placements;
  std::vector<Coverage> frames;
};
TurnedFrames FramesOverTurns(const LoadedMesh& original);

// How much of `original`'s silhouette `fitted` keeps: the overlap of the faces it shows in the
// same five turns, placed as the original is, the mean over the turns.
double KeptOverTurns(const LoadedMesh& fitted, const TurnedFrames& original);
