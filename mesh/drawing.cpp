// The whole mesh drawn once: outlines of the front-facing faces, or the faces filled flat in a
// shade of the current ramp. The sorted edition paints them farthest first.
#include "mesh/drawing.h"

#include "gfx13/primitives.h"
#include "math3d/reals.h"
#include "mesh/depth_order.h"
#include "mesh/faces.h"

Point3D Light;
uint8_t BaseColor;
uint8_t ShadeLevels;

namespace {

// n lines for n vertices, each from the earlier vertex to the later, the last one closing back
// to the first.
void DrawOutline(const MeshObject& mesh, const FaceRec& face, uint8_t color,
                 BufferSegment surface) {
  const Point3D& first = mesh.vertices[face.idx[1]];
  const Point3D* previous = &first;
  for (int k = 2; k <= face.count; ++k) {
    const Point3D& next = mesh.vertices[face.idx[k]];
    DrawLine(previous->sx, previous->sy, next.sx, next.sy, color, surface);
    previous = &next;
  }
  DrawLine(previous->sx, previous->sy, first.sx, first.sy, color, surface);
}

// The cosine between the normal and the light maps linearly onto shades 0 to ShadeLevels:
// facing the light gives ShadeLevels, facing away 0, and nothing is clamped.
uint8_t ShadeColor(const Point3D& normal) {
  const auto c = static_cast<double>(static_cast<Extended>(normal.x) * Light.x +
                                     static_cast<Extended>(normal.y) * Light.y +
                                     static_cast<Extended>(normal.z) * Light.z);
  const int32_t shade = Trunc((static_cast<Extended>(c) + 1) * ShadeLevels / 2);
  return static_cast<uint8_t>(BaseColor + shade);
}

void FillShaded(const MeshObject& mesh, FaceRec& face, BufferSegment surface) {
  face.color = ShadeColor(face.normal);
  FillFace(mesh, face, surface);
}

}  // namespace

void DrawWireframe(MeshObject& mesh, uint8_t color, BufferSegment surface) {
  ProjectMesh(mesh);
  for (int k = 1; k <= mesh.faceCount; ++k) {
    const FaceRec& face = mesh.faces[k];
    if (IsFrontFacing(face, mesh)) DrawOutline(mesh, face, color, surface);
  }
}

#if MESH_DEPTH_SORTED

// Painter's order: the front-facing faces are listed in index order, sorted by depth and
// filled from the farthest to the nearest.
void DrawShaded(MeshObject& mesh, BufferSegment surface) {
  ProjectMesh(mesh);
  FaceList list;
  int16_t n = 0;
  for (int k = 1; k <= mesh.faceCount; ++k) {
    FaceRec& face = mesh.faces[k];
    if (!IsFrontFacing(face, mesh)) continue;
    FaceDepth(face, mesh);
    list[++n] = &face;
  }
  SortFaces(list, 1, n);
  for (int position = 1; position <= n; ++position) FillShaded(mesh, *list[position], surface);
}

#else

// Index order: where faces overlap, the later one shows.
void DrawShaded(MeshObject& mesh, BufferSegment surface) {
  ProjectMesh(mesh);
  for (int k = 1; k <= mesh.faceCount; ++k) {
    FaceRec& face = mesh.faces[k];
    if (IsFrontFacing(face, mesh)) FillShaded(mesh, face, surface);
  }
}

#endif
