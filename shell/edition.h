// The edition a build makes, fixed at build time by EDITION_SORTED: 1 builds polivista (faces
// depth-sorted, frame rate reported), 0 builds dudidaz (faces in file order). The root
// CMakeLists.txt names the editions, their programs and their meshes' settings.
#pragma once

#ifndef EDITION_SORTED
#error "EDITION_SORTED must be defined: 1 for polivista, 0 for dudidaz"
#endif

inline constexpr bool SortedEdition = EDITION_SORTED != 0;
inline constexpr const char* ProgramName = SortedEdition ? "polivista" : "dudidaz";
