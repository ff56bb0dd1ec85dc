// Fitting a model to a program's capacity with meshoptimizer.
#pragma once

#include <string>
#include <vector>

#include "tools/model.h"

struct Fit {
  bool simplified = false;
  bool clustered = false;  // a part was clustered: the simplifier could not reach its share
  bool grouped = false;    // the parts became boxes around groups of neighbours
  double kept = 1;         // the share of the model's look from all round kept (Agreement)
  double error = 0;        // the simplifier's relative error, the largest over the parts
  // The names of the parts too small in the picture to keep a face of the budget.
  std::vector<std::string> droppedParts;
  size_t joinedParts = 0;  // the parts joined into one before fitting; 0 when they were not
  size_t hiddenFaces = 0;  // faces no view from outside sees, left out before fitting
  std::vector<std::string> hiddenParts;  // the names of the parts all of whose faces are so
};

// Simplifies the parts until they hold at most `maxVertices` vertices and `maxFaces` faces in
// all. In a scene of several parts the faces no view from outside sees go first. The face
// budget is shared by how much of the picture each part makes (its surface area): a part
// whose faces fit in its share keeps them all, and what it leaves goes to the others; where
// the simplifiers leave part of the budget unused it is shared out again. The parts are
// joined into one first when `join` says so, or when the parts too small to keep a solid make
// more than half of the surface (thousands of tiny objects); other scenes are fitted both ways,
// and joined where that looks clearly more like the model from all round (a scene of many tiny
// objects, joined, becomes boxes around groups of neighbours instead where those look more
// like it). Each part is
// simplified with meshopt_simplify, and clustered where that stops short of its target; while
// the vertices are too many the budget is tightened. meshopt_simplify keeps vertices of the
// input, and a closed part it leaves is moved out along its normals until it encloses the
// volume it had.
Fit FitCapacity(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces,
                bool join = false);

// The parts as one, welded, without a name.
MeshPart Joined(const std::vector<MeshPart>& parts);
