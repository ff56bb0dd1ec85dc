// The front-face test and the flat fill of one projected face. Both read only the vertices'
// screen positions and the face's own vertex numbers 1 to count.
#include "mesh/faces.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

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

// Steps x down an edge from row y to row y2 and widens each row's span to the crossing; `next`
// makes each step. Rows off the surface are stepped over without being recorded.
template <typename Step>
void WalkEdge(SpanTables& spans, double x, double slope, int y, int y2, Step next) {
  for (; y < 0 && y <= y2; ++y) x = next(x, slope);
  const int lastRow = std::min<int>(y2, ScreenHeight - 1);
  for (; y <= lastRow; ++y) {
    spans.left[y] = std::min(spans.left[y], x);
    spans.right[y] = std::max(spans.right[y], x);
    x = next(x, slope);
  }
}

// Every x of an edge is a multiple of the last place of its slope (x1 is a whole number, and a
// rounding only ever moves to a coarser multiple), and every sum that gives a row's x lies
// within the edge's columns, below max(|x1|, |x2|) + 1. When that bound and the slope's last
// place are at most 64 bits apart, every sum is exact in extended precision, and the double
// sum is the extended one rounded to a double.
bool SumsFitExtended(int16_t x1, int16_t x2, double slope) {
  if (slope == 0) return true;
  const auto bound = static_cast<unsigned>(std::max(std::abs(x1), std::abs(x2)) + 1);
  const int boundExponent = std::bit_width(bound) - 1;
  const int slopeExponent = static_cast<int>((std::bit_cast<uint64_t>(slope) >> 52) & 0x7FF) - 1023;
  return boundExponent <= slopeExponent + 11;
}

// The slope added in extended precision and the sum stored as a double at every step. An edge
// whose sums all fit the extended format (SumsFitExtended) takes plain double sums; any other
// takes ExtendedSum, exact here because every x and slope is a multiple of 2^-68 below 2^16
// (the slope is 0 or at least 1/65535), so that every sum is zero or at least 2^-68.
void ScanEdge(SpanTables& spans, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dy = y2 - y1;
  if (dy == 0) return;
  const auto slope = static_cast<double>(static_cast<Extended>(x2 - x1) / dy);
  if (SumsFitExtended(x1, x2, slope)) {
    WalkEdge(spans, x1, slope, y1, y2, [](double x, double step) { return x + step; });
  } else {
    WalkEdge(spans, x1, slope, y1, y2, ExtendedSum);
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
