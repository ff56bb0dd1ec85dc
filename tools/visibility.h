// The faces that show: a scene's objects hide one another, and a solid hides what lies inside
// it. Simplifying spends the budget only on what shows.
#pragma once

#include <string>
#include <vector>

#include "tools/model.h"

struct Hidden {
  size_t faces = 0;
  std::vector<std::string> parts;  // the names of the parts left without faces
};

// Drops the faces that no view from outside sees, and the parts then left without faces;
// returns how many faces went and the names of the parts. The views look without perspective from
// 64 directions spread over the sphere, each 512 pixels across the model (three times as fine as
// the programs draw it); a face is seen where it is the nearest at the centre of a pixel.
Hidden KeepWhatShows(std::vector<MeshPart>& parts);
