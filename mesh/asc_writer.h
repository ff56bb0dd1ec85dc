// Writer of the 3D Studio ASCII mesh format (.asc) in the layout of 3D Studio's own export: CR LF
// line ends, an "Ambient light color:" header, then per object a "Named object:" line and a
// Tri-mesh block of numbered Vertex lines and Face lines, each face followed by its smoothing
// line. The loader reads every file it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AscVertex {
  double x, y, z;
};

// A triangle by its vertex numbers within its block, counted from 0; the flags tell which edges
// are edges of the surface (the diagonal that splits a quad is not), as 3D Studio marks them.
struct AscFace {
  int32_t a, b, c;
  bool ab = true, bc = true, ca = true;
};

struct AscBlock {
  std::string name;
  std::vector<AscVertex> vertices;
  std::vector<AscFace> faces;
  int decimals = 6;  // of each coordinate: six as 3D Studio prints them, more for a tiny model
  // Each coordinate instead in the shortest text that reads back to the same double, with an
  // exponent where that is shorter: for a model that decimals would blur or make too long.
  bool exact = false;
};

// The loader reads a line into at most this many characters.
inline constexpr size_t AscMaxLineLength = 255;

// The longest Vertex line the block would have; a block whose lines pass AscMaxLineLength
// (coordinates in decimals beyond about 1e60, or a long name) would be cut short by the loader.
size_t AscLongestLine(const AscBlock& block);

// Whether the block's vertices at different positions are written differently.
bool AscKeepsVerticesApart(const AscBlock& block);

// The whole file: the header and every block in order, byte for byte the same on every run.
std::string AscText(const std::vector<AscBlock>& blocks);
