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

double PlainSum(double x, double step) {
  return x + step;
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

// The change of x per row: dx / dy in extended precision, stored as a double. While dy <= 2048
// the double quotient is the same. A double rounding differs from one rounding only where the
// extended result lands on a midpoint between doubles, which needs the quotient within 2^(e-64)
// of one (e its exponent). A quotient of integers below 2^16 is never a midpoint (if it ends in
// binary it has at most 16 significant bits), and lies at least 2^(e-53) / dy from every midpoint,
// which is more than 2^(e-64) for dy < 2048; 2048 itself divides exactly.
double EdgeSlope(int dx, int dy) {
  constexpr int SameQuotientRows = 2048;
  if (dy <= SameQuotientRows) return static_cast<double>(dx) / dy;
  return static_cast<double>(static_cast<Extended>(dx) / dy);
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
  const double slope = EdgeSlope(x2 - x1, dy);
  if (SumsFitExtended(x1, x2, slope)) {
    WalkEdge(spans, x1, slope, y1, y2, PlainSum);
  } else {
    WalkEdge(spans, x1, slope, y1, y2, ExtendedSum);
  }
}

const Point3D& FaceVertex(const MeshObject& mesh, const FaceRec& face, int k) {
  return mesh.vertices[face.idx[k]];
}

bool OnSurface(const Point3D& vertex) {
  return vertex.sx >= 0 && vertex.sx < ScreenWidth && vertex.sy >= 0 && vertex.sy < ScreenHeight;
}

// The span of one row, from its leftmost and rightmost crossings. On a face whose vertices are
// all on the surface every crossing lies between two vertices' columns (each edge's x moves
// from one end toward the other, off by rounding errors far below one column), so the span is
// 0 <= first <= end < 320 and needs no clipping; any other face is clipped to the row.
template <bool Clip>
void FillCrossings(uint8_t* row, double left, double right, PixelBlock color) {
  int first = Trunc(left);
  int end = Round(right);
  if (Clip) {
    first = std::max(first, 0);
    end = std::min(end, ScreenWidth);
    if (first >= end) return;
  }
  FillSpan(row, first, end, color);
}

// Any face: every edge widens the span tables of the rows it crosses, then each row on the
// surface is filled from its table entries. Only the rows the face covers are reset and drawn:
// the edges touch no other row.
template <bool Clip>
void FillFromTables(const MeshObject& mesh, const FaceRec& face, int minY, int maxY,
                    uint8_t* pixels) {
  const int firstRow = std::max(minY, 0);
  const int lastRow = std::min(maxY, ScreenHeight - 1);
  if (firstRow > lastRow) return;  // no row on the surface
  SpanTables spans;
  std::fill(spans.left + firstRow, spans.left + lastRow + 1, NoLeft);
  std::fill(spans.right + firstRow, spans.right + lastRow + 1, NoRight);

  const Point3D* previous = &FaceVertex(mesh, face, 1);
  for (int k = 2; k <= face.count; ++k) {
    const Point3D& next = FaceVertex(mesh, face, k);
    ScanEdge(spans, previous->sx, previous->sy, next.sx, next.sy);
    previous = &next;
  }
  const Point3D& first = FaceVertex(mesh, face, 1);
  ScanEdge(spans, previous->sx, previous->sy, first.sx, first.sy);

  const PixelBlock color = ColorBlock(face.color);
  for (int y = firstRow; y <= lastRow; ++y) {
    FillCrossings<Clip>(pixels + RowOffset[y], spans.left[y], spans.right[y], color);
  }
}

// One edge as the fill steps it, from its upper end: x on the current row, and its change per row.
struct Edge {
  double x;
  double slope;
};

// The edge from the upper point down to the lower one, whose rows differ.
Edge EdgeFrom(const Point3D& upper, const Point3D& lower) {
  return Edge{static_cast<double>(upper.sx), EdgeSlope(lower.sx - upper.sx, lower.sy - upper.sy)};
}

// Fills `rows` rows from `row` down between two edges, stepping both with `Sum` after each row;
// the steps stay in registers and no row is looked up.
template <double (*Sum)(double, double)>
uint8_t* FillBetween(uint8_t* row, int rows, Edge& a, Edge& b, PixelBlock color) {
  double xa = a.x;
  double xb = b.x;
  const double slopeA = a.slope;  // the row stores could be to any byte, so not a.slope
  const double slopeB = b.slope;
  for (; rows > 0; --rows) {
    FillCrossings<false>(row, std::min(xa, xb), std::max(xa, xb), color);
    xa = Sum(xa, slopeA);
    xb = Sum(xb, slopeB);
    row += ScreenWidth;
  }
  a.x = xa;
  b.x = xb;
  return row;
}

// The rows of a triangle from `row` down: `upperRows` between the long edge and the upper one,
// then `lowerRows` between the long edge and the lower one.
template <double (*Sum)(double, double)>
void FillTriangleRows(uint8_t* row, int upperRows, int lowerRows, Edge longEdge, Edge upperEdge,
                      Edge lowerEdge, PixelBlock color) {
  uint8_t* const belowMiddle = FillBetween<Sum>(row, upperRows, longEdge, upperEdge, color);
  lowerEdge.x = Sum(lowerEdge.x, lowerEdge.slope);
  FillBetween<Sum>(belowMiddle, lowerRows, longEdge, lowerEdge, color);
}

// A triangle on the surface with top, middle and bottom vertices (rows top < bottom): the rows
// above the middle one are crossed by the long edge top-bottom and the edge top-middle, the
// rows below it by the long edge and the edge middle-bottom, and the middle row by all three (a
// horizontal edge crosses nothing). These are the crossings the tables would collect, row by row,
// without the tables. On the middle row, the upper edge's last crossing alone stands for the
// middle vertex too: it is less than half a column from that whole column, so their smaller
// truncation and their rounding are the same. When all three edges' sums fit the extended
// format they are plain double sums, else all are ExtendedSum, as ScanEdge would step them.
void FillTriangle(const Point3D& top, const Point3D& middle, const Point3D& bottom, uint8_t color,
                  uint8_t* pixels) {
  const Edge middleVertex{static_cast<double>(middle.sx), 0};
  const Edge longEdge = EdgeFrom(top, bottom);
  const Edge upperEdge = top.sy < middle.sy ? EdgeFrom(top, middle) : middleVertex;
  const Edge lowerEdge = middle.sy < bottom.sy ? EdgeFrom(middle, bottom) : middleVertex;
  const bool plain = SumsFitExtended(top.sx, bottom.sx, longEdge.slope) &&
                     SumsFitExtended(top.sx, middle.sx, upperEdge.slope) &&
                     SumsFitExtended(middle.sx, bottom.sx, lowerEdge.slope);
  uint8_t* const row = pixels + RowOffset[top.sy];
  const int upperRows = middle.sy - top.sy + 1;
  const int lowerRows = bottom.sy - middle.sy;
  if (plain) {
    FillTriangleRows<PlainSum>(row, upperRows, lowerRows, longEdge, upperEdge, lowerEdge,
                               ColorBlock(color));
  } else {
    FillTriangleRows<ExtendedSum>(row, upperRows, lowerRows, longEdge, upperEdge, lowerEdge,
                                  ColorBlock(color));
  }
}

// The three vertices of a triangle from the top row down; ties in any order.
void SortByRow(const Point3D*& a, const Point3D*& b, const Point3D*& c) {
  if (b->sy < a->sy) std::swap(a, b);
  if (c->sy < b->sy) std::swap(b, c);
  if (b->sy < a->sy) std::swap(a, b);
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

// A triangle wholly on the surface, the mesh's every face in practice, is filled row by row
// between its edges; any other face through the span tables, clipped where it leaves the
// surface. Both give each row the same crossings, so the same pixels.
void FillFace(const MeshObject& mesh, const FaceRec& face, BufferSegment surface) {
  const int16_t count = face.count;
  int16_t minY = NoLeft;
  int16_t maxY = NoRight;
  bool onSurface = true;
  for (int k = 1; k <= count; ++k) {
    const Point3D& vertex = FaceVertex(mesh, face, k);
    if (vertex.sy < minY) minY = vertex.sy;
    if (vertex.sy > maxY) maxY = vertex.sy;
    onSurface = onSurface && OnSurface(vertex);
  }
  if (maxY <= minY) return;  // one row, or no vertex at all

  uint8_t* const pixels = SurfacePointer(surface);
  if (!onSurface) {
    FillFromTables<true>(mesh, face, minY, maxY, pixels);
    return;
  }
  if (count == 3) {
    const Point3D* top = &FaceVertex(mesh, face, 1);
    const Point3D* middle = &FaceVertex(mesh, face, 2);
    const Point3D* bottom = &FaceVertex(mesh, face, 3);
    SortByRow(top, middle, bottom);
    FillTriangle(*top, *middle, *bottom, face.color, pixels);
  } else {
    FillFromTables<false>(mesh, face, minY, maxY, pixels);
  }
}
