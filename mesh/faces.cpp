// The front-face test and the flat fill of one projected face. Both read only the vertices'
// screen positions and the face's own vertex numbers 1 to count.
#include "mesh/faces.h"

#include <algorithm>

#include "gfx13/primitives.h"
#include "math3d/reals.h"

namespace {

constexpr int16_t NoLeft = 32000;
constexpr int16_t NoRight = -32000;

// The outermost crossings found on each row so far, kept as reals: the span of row y runs from
// the truncation of left[y] up to, not including, the rounding of right[y]. Truncation and
// rounding never decrease as x grows, so the truncation of the smallest crossing is the
// smallest truncated crossing and the rounding of the largest the largest rounded one; starting
// from 32000 and -32000 as reals gives the same bounds as starting from them as integers.
struct SpanTables {
  double left[ScreenHeight];
  double right[ScreenHeight];
};

// A product as the 16-bit multiply leaves it: reduced modulo 2^16 and read as signed.
int16_t Product16(int16_t a, int16_t b) {
  return static_cast<int16_t>(a * b);
}

int16_t Difference16(int16_t a, int16_t b) {
  return static_cast<int16_t>(a - b);
}

// One step down an edge: the slope added in extended precision and the sum stored as a double.
// Both are multiples of 2^-68 below 2^16 (the slope is 0 or at least 1/65535), so every sum is
// zero or at least 2^-68, where ExtendedSum is exact.
double NextCrossing(double x, double slope) {
  return ExtendedSum(x, slope);
}

// Steps x down the edge one row at a time and widens each row's span to the crossing. Rows off
// the surface are stepped over without being recorded.
void ScanEdge(SpanTables& spans, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dy = y2 - y1;
  if (dy == 0) return;
  const auto slope = static_cast<double>(static_cast<Extended>(x2 - x1) / dy);
  double x = x1;
  int y = y1;
  for (; y < 0 && y <= y2; ++y) x = NextCrossing(x, slope);
  const int lastRow = std::min<int>(y2, ScreenHeight - 1);
  for (; y <= lastRow; ++y) {
    spans.left[y] = std::min(spans.left[y], x);
    spans.right[y] = std::max(spans.right[y], x);
    x = NextCrossing(x, slope);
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
  if (firstRow > lastRow) return;  // no row on the surface
  SpanTables spans;
  std::fill(spans.left + firstRow, spans.left + lastRow + 1, NoLeft);
  std::fill(spans.right + firstRow, spans.right + lastRow + 1, NoRight);

  const Point3D* previous = &FaceVertex(mesh, face, 1);
  for (int k = 2; k <= count; ++k) {
    const Point3D& next = FaceVertex(mesh, face, k);
    ScanEdge(spans, previous->sx, previous->sy, next.sx, next.sy);
    previous = &next;
  }
  const Point3D& first = FaceVertex(mesh, face, 1);
  ScanEdge(spans, previous->sx, previous->sy, first.sx, first.sy);

  for (int y = firstRow; y <= lastRow; ++y) {
    HLine(static_cast<int16_t>(Trunc(spans.left[y])), static_cast<int16_t>(Round(spans.right[y])),
          static_cast<int16_t>(y), face.color, surface);
  }
}
