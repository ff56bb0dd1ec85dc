// The front-face test and the flat fill of one projected face. Both read only the vertices'
// screen positions and the face's own vertex numbers 1 to count.
#include "mesh/faces.h"

#include <algorithm>

#include "gfx13/primitives.h"
#include "math3d/reals.h"

namespace {

constexpr int16_t NoLeft = 32000;
constexpr int16_t NoRight = -32000;

// The outermost crossings found on each row so far: the span of row y runs from left[y] up to,
// not including, right[y].
struct SpanTables {
  int16_t left[ScreenHeight];
  int16_t right[ScreenHeight];
};

// A product as the 16-bit multiply leaves it: reduced modulo 2^16 and read as signed.
int16_t Product16(int16_t a, int16_t b) {
  return static_cast<int16_t>(a * b);
}

int16_t Difference16(int16_t a, int16_t b) {
  return static_cast<int16_t>(a - b);
}

bool OnSurfaceRow(int y) {
  return y >= 0 && y < ScreenHeight;
}

// Steps x down the edge one row at a time, adding the slope in extended precision and storing
// the sum as a double, and widens each row's span to the truncated and the rounded crossing.
// Rows off the surface are stepped over without being recorded.
void ScanEdge(SpanTables& spans, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dy = y2 - y1;
  if (dy == 0) return;
  const auto slope = static_cast<double>(static_cast<Extended>(x2 - x1) / dy);
  double x = x1;
  const int lastRow = std::min<int>(y2, ScreenHeight - 1);
  for (int y = y1; y <= lastRow; ++y) {
    if (OnSurfaceRow(y)) {
      const int32_t t = Trunc(x);
      if (t < spans.left[y]) spans.left[y] = static_cast<int16_t>(t);
      const int32_t r = Round(x);
      if (r > spans.right[y]) spans.right[y] = static_cast<int16_t>(r);
    }
    x = static_cast<double>(static_cast<Extended>(x) + slope);
  }
}

const Point3D& FaceVertex(const MeshObject& mesh, const FaceRec& face, int k) {
  return mesh.vertices[face.idx[k]];
}

}  // namespace

bool IsFrontFacing(const FaceRec& face, const MeshObject& mesh) {
  if (face.count < 3) return false;
  const Point3D& a = FaceVertex(mesh, face, 1);
  const Point3D& b = FaceVertex(mesh, face, 2);
  const Point3D& c = FaceVertex(mesh, face, 3);
  const int16_t q = Product16(Difference16(c.sx, b.sx), Difference16(a.sy, b.sy));
  const int16_t p = Product16(Difference16(c.sy, b.sy), Difference16(a.sx, b.sx));
  return q > p;
}

// Only the rows the face covers are reset and drawn: the edges touch no other row.
void FillFace(const MeshObject& mesh, const FaceRec& face, BufferSegment surface) {
  const int16_t count = face.count;
  int16_t minY = NoLeft;
  int16_t maxY = NoRight;
  for (int k = 1; k <= count; ++k) {
    const int16_t s = FaceVertex(mesh, face, k).sy;
    if (s < minY) minY = s;
    if (s > maxY) maxY = s;
  }
  if (maxY <= minY) return;  // one row, or no vertex at all

  const int firstRow = std::max<int>(minY, 0);
  const int lastRow = std::min<int>(maxY, ScreenHeight - 1);
  SpanTables spans;
  for (int y = firstRow; y <= lastRow; ++y) {
    spans.left[y] = NoLeft;
    spans.right[y] = NoRight;
  }

  const Point3D* previous = &FaceVertex(mesh, face, 1);
  for (int k = 2; k <= count; ++k) {
    const Point3D& next = FaceVertex(mesh, face, k);
    ScanEdge(spans, previous->sx, previous->sy, next.sx, next.sy);
    previous = &next;
  }
  const Point3D& first = FaceVertex(mesh, face, 1);
  ScanEdge(spans, previous->sx, previous->sy, first.sx, first.sy);

  for (int y = firstRow; y <= lastRow; ++y) {
    HLine(spans.left[y], spans.right[y], static_cast<int16_t>(y), face.color, surface);
  }
}
