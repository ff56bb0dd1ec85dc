// The mesh's settings, fixed at build time by the target that builds it: MESH_CAPACITY, the
// vertices and faces the mesh holds, and MESH_DEPTH_SORTED, 1 when its faces carry the depth key
// of the painter's order. Each edition builds the mesh with its own (the root CMakeLists.txt
// names them); the unbounded .asc reader with 32767 and no depth key.
#pragma once

#include <cstdint>

#if !defined(MESH_CAPACITY) || !defined(MESH_DEPTH_SORTED)
#error "MESH_CAPACITY and MESH_DEPTH_SORTED must be defined by the target that builds the mesh"
#endif

inline constexpr bool DepthSortedFaces = MESH_DEPTH_SORTED != 0;
inline constexpr int16_t MaxVertices = MESH_CAPACITY;
inline constexpr int16_t MaxFaces = MESH_CAPACITY;
