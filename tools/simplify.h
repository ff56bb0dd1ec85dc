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
  size_t keptParts = 0;    // where others were joined or dropped: the parts kept as themselves
  size_t hiddenFaces = 0;  // faces no view from outside sees, left out before fitting
  std::vector<std::string> hiddenParts;  // the names of the parts all of whose faces are so
};

// Simplifies the parts until they hold at most `maxVertices` vertices and `maxFaces` faces in
// all. In a scene of several parts the faces no view from outside sees go first. Then the ways of
// fitting below are tried, and the one that looks most like the model from all round is taken;
// one that joins objects which could be kept apart, and so loses their names, must look clearly
// more like it:
// - the parts share the budget by how much of the picture each makes (its surface area): a part
//   whose faces fit in its share keeps them all, and what it leaves goes to the others; where
//   the simplifiers leave part of the budget unused it is shared out again;
// - the parts are joined into one (objects that touch may keep more of their shape so); this
//   is the only way with `join`, besides boxes;
// - where the parts too small to keep a solid make more than half of the surface (thousands of
//   tiny objects) or with `join`, boxes around groups of neighbours take the place of sharing;
// - the parts that make the most of the picture per face are kept as themselves, and the others
//   become boxes around groups of them (with a quarter, a half or three quarters of the budget)
//   or are dropped.
// Each part is simplified with meshopt_simplify, and clustered where that stops short of its
// target; while the vertices are too many the budget is tightened. meshopt_simplify keeps
// vertices of the input, and a closed part it leaves is moved out along its normals until it
// encloses the volume it had.
Fit FitCapacity(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces,
                bool join = false);

// The area of the part's faces.
double Area(const MeshPart& part);

// The parts as one, welded, without a name.
MeshPart Joined(const std::vector<MeshPart>& parts);

// The ways of fitting that FitCapacity chooses among, one by one, for the search of the best fit
// that can be reached (bench/).

// The parts fitted by sharing the budget among them by their surface.
Fit FitShares(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces);

// How many boxes the maxima hold.
size_t BoxesWithin(size_t maxVertices, size_t maxFaces);

// The parts as one part of `groups` boxes, each around a group of neighbouring parts: for a
// cloud of tiny objects, shapes that keep the outline of where they lie.
MeshPart GroupBoxes(const std::vector<MeshPart>& parts, size_t groups);

// `kept` simplified where it must be to leave `boxes` boxes of the budget, and `rest` as those
// boxes around groups of its parts, added to `kept` as one part, or dropped where `boxes` is 0.
Fit FitKeeping(std::vector<MeshPart>& kept, const std::vector<MeshPart>& rest, size_t maxVertices,
               size_t maxFaces, size_t boxes);

// The faces a part needs to keep its shape at a glance, where it has more.
constexpr size_t ShapeFaces = 32;

// The parts that make the most of the picture per face (surface over faces, at most
// `shapeFaces` a part) kept as themselves, simplified where they must be, as many as leave
// `boxes` boxes of the budget, and the others as those boxes around groups of them, or dropped
// where `boxes` is 0. False where that keeps no part, or every part.
bool FitKeptWhole(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces, size_t boxes,
                  Fit& fit, size_t shapeFaces = ShapeFaces);
