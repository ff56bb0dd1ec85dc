// Edition settings, fixed at build time: EDITION_SORTED=1 builds polivista (faces depth-sorted,
// frame rate reported), EDITION_SORTED=0 builds dudidaz (faces in file order).
#pragma once

#include <cstdint>

#ifndef EDITION_SORTED
#error "EDITION_SORTED must be defined: 1 for polivista, 0 for dudidaz"
#endif

inline constexpr bool SortedEdition = EDITION_SORTED != 0;
#ifdef MESH_CAPACITY
// Tools that read .asc files beyond the demo's capacity (ascconv) build the mesh with
// MESH_CAPACITY vertices and faces instead.
inline constexpr int16_t MaxVertices = MESH_CAPACITY;
inline constexpr int16_t MaxFaces = MESH_CAPACITY;
#else
inline constexpr int16_t MaxVertices = SortedEdition ? 870 : 920;
inline constexpr int16_t MaxFaces = SortedEdition ? 870 : 920;
#endif
inline constexpr const char* ProgramName = SortedEdition ? "polivista" : "dudidaz";
