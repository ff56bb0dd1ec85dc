// How a model looks from all round: the pixels its faces cover seen from many directions, at
// the size the programs draw it. The fitting compares these to choose between ways of fitting
// a scene.
#pragma once

#include <vector>

#include "tools/model.h"
#include "tools/views.h"

// The covered pixels of every view, view after view, row by row.
struct Outline {
  std::vector<bool> pixels;
};

// The parts seen without perspective from directions spread evenly over the sphere, each face
// from both sides.
Outline OutlineOf(const std::vector<MeshPart>& parts, const ViewFrame& frame);

// The pixels both cover over the pixels either covers, the mean over the views: 1 for the same
// look from everywhere.
double Agreement(const Outline& a, const Outline& b);
