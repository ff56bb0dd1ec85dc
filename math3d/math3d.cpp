// Every computation below runs in extended precision and is rounded to a double only where its
// result is stored.
#include "math3d/math3d.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "math3d/angle_constants.h"

double SinTable[AngleCount];
double CosTable[AngleCount];

namespace {

// One plane turn of every point by the table angle: the coordinates (a, b) of each become
// (a c - b s, a s + b c), each new value summed in extended precision and rounded once when
// stored.
void Turn(Point3D* first, int count, size_t stride, double Point3D::*a, double Point3D::*b,
          int16_t angle) {
  const double s = SinTable[angle];
  const double c = CosTable[angle];
  auto* bytes = reinterpret_cast<unsigned char*>(first);
  for (int i = 0; i < count; ++i) {
    Point3D& point = *reinterpret_cast<Point3D*>(bytes + i * stride);
    const double oldA = point.*a;
    const double oldB = point.*b;
    point.*a = ExtendedProductDifference(oldA, c, oldB, s);
    point.*b = ExtendedProductSum(oldA, s, oldB, c);
  }
}

// The table index of an angle: -360 to -1 gain one turn; any other angle is reduced the same way,
// so no angle reads outside the tables.
int16_t TableAngle(int16_t angle) {
  const int16_t reduced = static_cast<int16_t>(angle % AngleCount);
  return reduced < 0 ? static_cast<int16_t>(reduced + AngleCount) : reduced;
}

// The rounded product plus the screen centre, added in 32 bits and kept in 16.
int16_t ScreenCoordinate(Extended value, int32_t centre) {
  return static_cast<int16_t>(static_cast<uint32_t>(Round(value)) + static_cast<uint32_t>(centre));
}

}  // namespace

// The x87 computes the tables with glibc's sinl and cosl; a software build takes their values,
// held as constants, and so does Windows, whose C library's sinl is the unit's fsin, which
// reduces the angle by too short a pi to keep the tiny values near the multiples of 90 degrees.
void InitAngleTables() {
#if EXTENDED_SOFTWARE || defined(_WIN32)
  std::copy(std::begin(SineOfDegree), std::end(SineOfDegree), SinTable);
  std::copy(std::begin(CosineOfDegree), std::end(CosineOfDegree), CosTable);
#else
  // The 80-bit value nearest to pi: 64 mantissa bits, the last one rounded up.
  constexpr Extended Pi = 0xC.90FDAA22168C235p-2L;
  for (int i = 0; i < AngleCount; ++i) {
    const Extended a = (i * Pi) / 180;
    SinTable[i] = static_cast<double>(sinl(a));
    CosTable[i] = static_cast<double>(cosl(a));
  }
#endif
}

void RotatePoint(Point3D& point, int16_t ax, int16_t ay, int16_t az) {
  RotatePoints(&point, 1, sizeof point, ax, ay, az);
}

// The turns about X, Y and Z in this order for each point; the points are independent, so all
// of them are turned about one axis before the next.
void RotatePoints(Point3D* first, int count, size_t stride, int16_t ax, int16_t ay, int16_t az) {
  ax = TableAngle(ax);
  ay = TableAngle(ay);
  az = TableAngle(az);
  if (ax != 0) Turn(first, count, stride, &Point3D::y, &Point3D::z, ax);
  if (ay != 0) Turn(first, count, stride, &Point3D::x, &Point3D::z, ay);
  if (az != 0) Turn(first, count, stride, &Point3D::x, &Point3D::y, az);
}

void ProjectPoint(Point3D& point, double dx, double dy, double dz) {
  const double k = 512 / ((1024 - static_cast<Extended>(dz)) - point.z);
  point.sx = ScreenCoordinate((static_cast<Extended>(point.x) + dx) * k, 160);
  point.sy = ScreenCoordinate((static_cast<Extended>(point.y) + dy) * k, 100);
}

void NormalizeVector(Point3D& point) {
  const Extended x = point.x;
  const Extended y = point.y;
  const Extended z = point.z;
  const double length = Sqrt(x * x + y * y + z * z);
  if (length == 0) return;
  const double s = 1 / static_cast<Extended>(length);
  ScalePoint(point, s, s, s);
}

void ScalePoint(Point3D& point, double fx, double fy, double fz) {
  point.x = static_cast<Extended>(point.x) * fx;
  point.y = static_cast<Extended>(point.y) * fy;
  point.z = static_cast<Extended>(point.z) * fz;
}
