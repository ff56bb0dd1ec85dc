// Fitting a model to a program's capacity with meshoptimizer.
#pragma once

#include <vector>

#include "tools/model.h"

struct Fit {
  bool simplified = false;
  bool sloppy = false;      // the topology-keeping simplifier could not reach the target
  double error = 0;         // the simplifier's relative error, the largest over the parts
  size_t droppedParts = 0;  // parts too small to keep a face of the budget
};

// Simplifies the parts until they hold at most `maxVertices` vertices and `maxFaces` faces in
// all, sharing the face budget among them by their size. Each part is simplified with
// meshopt_simplify, and with meshopt_simplifySloppy where that stops short of its target; the
// simplifiers aim at faces, so while the vertices are too many the budget is tightened. The
// vertices kept are vertices of the input.
Fit FitCapacity(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces);
