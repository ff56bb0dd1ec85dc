// Sums, products and square roots run in extended precision and are rounded to a double where
// they are stored, as in the point operations.
#include "mesh/mesh.h"

#include <cmath>

namespace {

// The distance of the point from the origin, the squares summed in x, y, z order. Inline in
// every build, so that an overflow in it is reported in the routine that measures.
[[gnu::always_inline]] inline double Length(const Point3D& p) {
  const Extended x = p.x;
  const Extended y = p.y;
  const Extended z = p.z;
  return Sqrt(x * x + y * y + z * z);
}

// a - b, component by component, each difference rounded to a double.
Point3D Difference(const Point3D& a, const Point3D& b) {
  Point3D d{};
  d.x = static_cast<Extended>(a.x) - b.x;
  d.y = static_cast<Extended>(a.y) - b.y;
  d.z = static_cast<Extended>(a.z) - b.z;
  return d;
}

}  // namespace

void InitMesh(MeshObject& mesh) {
  mesh.vertexCount = 0;
  mesh.faceCount = 0;
  mesh.position[0] = 0;
  mesh.position[1] = 0;
  mesh.position[2] = 0;
}

void AddVertex(MeshObject& mesh, double x, double y, double z) {
  if (mesh.vertexCount == MaxVertices) return;
  ++mesh.vertexCount;
  Point3D& vertex = mesh.vertices[mesh.vertexCount];
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
}

void ClearFace(FaceRec& face) {
  face.count = 0;
}

void AddIndex(FaceRec& face, int16_t vertex) {
  if (face.count == MaxFaceVertices) return;
  ++face.count;
  face.idx[face.count] = vertex;
}

void AddFace(MeshObject& mesh, FaceRec face) {
  if (mesh.faceCount == MaxFaces) return;
  ++mesh.faceCount;
  mesh.faces[mesh.faceCount] = face;
}

void RotateMesh(MeshObject& mesh, int16_t ax, int16_t ay, int16_t az) {
  RotatePoints(&mesh.vertices[1], mesh.vertexCount, sizeof(Point3D), ax, ay, az);
  RotatePoints(&mesh.faces[1].normal, mesh.faceCount, sizeof(FaceRec), ax, ay, az);
}

void ScaleMesh(MeshObject& mesh, double fx, double fy, double fz) {
  for (int i = 1; i <= mesh.vertexCount; ++i) ScalePoint(mesh.vertices[i], fx, fy, fz);
}

void TranslateMesh(MeshObject& mesh, double dx, double dy, double dz) {
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    Point3D& vertex = mesh.vertices[i];
    vertex.x = vertex.x + static_cast<Extended>(dx);
    vertex.y = vertex.y + static_cast<Extended>(dy);
    vertex.z = vertex.z + static_cast<Extended>(dz);
  }
}

// A mesh without vertices has no mean and is left as it is.
void CenterMesh(MeshObject& mesh) {
  if (mesh.vertexCount == 0) return;
  double sumX = 0;
  double sumY = 0;
  double sumZ = 0;
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    const Point3D& vertex = mesh.vertices[i];
    sumX = sumX + static_cast<Extended>(vertex.x);
    sumY = sumY + static_cast<Extended>(vertex.y);
    sumZ = sumZ + static_cast<Extended>(vertex.z);
  }
  const double meanX = sumX / static_cast<Extended>(mesh.vertexCount);
  const double meanY = sumY / static_cast<Extended>(mesh.vertexCount);
  const double meanZ = sumZ / static_cast<Extended>(mesh.vertexCount);
  TranslateMesh(mesh, -meanX, -meanY, -meanZ);
}

// A mesh whose vertices all lie at the origin (or that has none) cannot be scaled to a radius
// and is left as it is.
void FitMesh(MeshObject& mesh, double radius) {
  double farthest = 0;
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    const double distance = Length(mesh.vertices[i]);
    if (distance > farthest) farthest = distance;
  }
  if (farthest == 0) return;
  const double s = radius / static_cast<Extended>(farthest);
  ScaleMesh(mesh, s, s, s);
}

void ProjectMesh(MeshObject& mesh) {
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    ProjectPoint(mesh.vertices[i], mesh.position[0], mesh.position[1], mesh.position[2]);
  }
}

// The normal of the winding A, B, C is (C - B) x (A - B), scaled to length 1; a face whose
// vertices lie on one line keeps the zero vector.
void ComputeNormals(MeshObject& mesh) {
  for (int i = 1; i <= mesh.faceCount; ++i) {
    FaceRec& face = mesh.faces[i];
    const Point3D& b = mesh.vertices[face.idx[2]];
    const Point3D u = Difference(mesh.vertices[face.idx[1]], b);
    const Point3D w = Difference(mesh.vertices[face.idx[3]], b);
    face.normal.x = static_cast<Extended>(w.y) * u.z - static_cast<Extended>(u.y) * w.z;
    face.normal.y = static_cast<Extended>(u.x) * w.z - static_cast<Extended>(w.x) * u.z;
    face.normal.z = static_cast<Extended>(w.x) * u.y - static_cast<Extended>(w.y) * u.x;
    NormalizeVector(face.normal);
  }
}
