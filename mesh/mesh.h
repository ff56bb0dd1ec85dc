// The mesh: one object of up to MaxVertices vertices and MaxFaces faces, its building blocks,
// its whole-mesh transforms and its projection. Vertices and faces count from 1.
#pragma once

#include <cstdint>

#include "math3d/math3d.h"
#include "mesh/mesh_settings.h"

// A fixed array indexed from 1 to N, as the mesh numbers its vertices and faces.
template <typename T, int N>
struct OneBased {
  T item[N];
  T& operator[](int i) { return item[i - 1]; }
  const T& operator[](int i) const { return item[i - 1]; }
};

inline constexpr int16_t MaxFaceVertices = 4;

struct FaceRec {
  int16_t count;                           // vertex numbers in use in idx, 0 to 4
  OneBased<int16_t, MaxFaceVertices> idx;  // vertex numbers, in winding order
  Point3D normal;                          // unit normal; only x, y, z are used
  uint8_t color;                           // palette index, written by the shaded drawing
#if MESH_DEPTH_SORTED
  double depth;  // sorting key of the depth order
#endif
};

struct MeshObject {
  int16_t vertexCount;
  int16_t faceCount;
  double position[3];  // offset added to every vertex when projected
  OneBased<Point3D, MaxVertices> vertices;
  OneBased<FaceRec, MaxFaces> faces;
};

void InitMesh(MeshObject& mesh);
void AddVertex(MeshObject& mesh, double x, double y, double z);
void ClearFace(FaceRec& face);
void AddIndex(FaceRec& face, int16_t vertex);
void AddFace(MeshObject& mesh, FaceRec face);

void RotateMesh(MeshObject& mesh, int16_t ax, int16_t ay, int16_t az);
void ScaleMesh(MeshObject& mesh, double fx, double fy, double fz);
void TranslateMesh(MeshObject& mesh, double dx, double dy, double dz);
void CenterMesh(MeshObject& mesh);
void FitMesh(MeshObject& mesh, double radius);

void ProjectMesh(MeshObject& mesh);
void ComputeNormals(MeshObject& mesh);
