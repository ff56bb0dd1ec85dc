// Simplifying by clustering: the vertices in each cell of a grid become one, and the faces
// whose corners fall in three cells stay. It reaches any number of faces, joining pieces that
// lie apart, where the simplifier that keeps a surface's pieces stops short. Each cell's vertex
// goes where it lies closest to the planes of the faces that met there (their quadric), so that
// edges and corners keep their place rather than being rounded off.
#pragma once

#include <cstddef>

#include "tools/model.h"

struct Clustering {
  MeshPart part;
  double error = 0;  // the farthest any vertex moved, over the size of the part
};

// The part clustered on the finest grid that leaves it at most `target` faces.
Clustering Cluster(const MeshPart& part, size_t target);
