// The model as ascconv carries it from reading to writing: objects of triangles, each over
// vertices of its own.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

struct Position {
  double x, y, z;
};

// A difference of two positions, and the products the face tests take of them.
struct Vector {
  double x, y, z;
};

inline Vector Minus(const Position& a, const Position& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vector CrossOf(const Vector& u, const Vector& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

inline double DotOf(const Vector& u, const Vector& v) {
  return u.x * v.x + u.y * v.y + u.z * v.z;
}

struct MeshPart {
  std::string name;
  std::vector<Position> vertices;
  std::vector<uint32_t> indices;  // three a triangle, counting from 0

  size_t FaceCount() const { return indices.size() / 3; }
};

// The box around the vertices taken; empty (low above high) before any.
struct Box {
  Position low = {DBL_MAX, DBL_MAX, DBL_MAX}, high = {-DBL_MAX, -DBL_MAX, -DBL_MAX};

  void Take(const MeshPart& part);
  double LargestMagnitude() const;  // of any coordinate of a corner
  double LargestSide() const;
};

// The box around every part's vertices.
Box BoxAround(const std::vector<MeshPart>& parts);

// The centre of the box around every part; the origin when they have no vertex.
Position CentreOf(const std::vector<MeshPart>& parts);

// What the reading learnt besides the meshes.
struct SourceFacts {
  std::string format;  // the importer's name, such as "Wavefront Object Importer"
  int upAxis = -1;     // FBX's up axis (0 x, 1 y, 2 z) and its sign, where the file says
  int upAxisSign = 1;
  bool turnUndone = false;    // the importer's own turn to Y-up was undone: the file's coordinates
  bool exact = false;         // each coordinate read to the nearest double, not assimp's float
  uint64_t readVertices = 0;  // before welding
  uint64_t droppedPoints = 0;
  uint64_t droppedLines = 0;
  std::vector<std::string> notes;  // what the reading skipped or left unread, a line each
};

struct Model {
  std::vector<MeshPart> parts;
  SourceFacts facts;

  size_t VertexCount() const;
  size_t FaceCount() const;
};
