// Painter's order of the sorted edition: face depths and the exchange sort of a face list.
#pragma once

#include "mesh/mesh.h"

#if MESH_DEPTH_SORTED
// References to faces of one mesh, positions 1 to MaxFaces.
using FaceList = OneBased<FaceRec*, MaxFaces>;

// depth = the sum of the z of the face's vertices.
void FaceDepth(FaceRec& face, const MeshObject& mesh);

// Orders positions lo to hi of the list by ascending depth.
void SortFaces(FaceList& list, int16_t lo, int16_t hi);
#endif
