// Every computation below runs in extended precision and is rounded to a double only where its
// result is stored.
#include "math3d/math3d.h"

#include <cmath>

double SinTable[AngleCount];
double CosTable[AngleCount];

namespace {

// The 80-bit value nearest to pi: 64 mantissa bits, the last one rounded up.
constexpr Extended Pi = 0xC.90FDAA22168C235p-2L;

// One plane turn by the table angle: (a, b) becomes (a c - b s, a s + b c), each new value
// summed in extended precision and rounded once when stored.
void Turn(double& a, double& b, int16_t angle) {
  const Extended s = SinTable[angle];
  const Extended c = CosTable[angle];
  const double turnedA = a * c - b * s;
  const double turnedB = a * s + b * c;
  a = turnedA;
  b = turnedB;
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

void InitAngleTables() {
  for (int i = 0; i < AngleCount; ++i) {
    const Extended a = (i * Pi) / 180;
    SinTable[i] = static_cast<double>(sinl(a));
    CosTable[i] = static_cast<double>(cosl(a));
  }
}

void RotatePoint(Point3D& point, int16_t ax, int16_t ay, int16_t az) {
  ax = TableAngle(ax);
  ay = TableAngle(ay);
  az = TableAngle(az);
  if (ax != 0) Turn(point.y, point.z, ax);
  if (ay != 0) Turn(point.x, point.z, ay);
  if (az != 0) Turn(point.x, point.y, az);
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
  const double length = sqrtl(x * x + y * y + z * z);
  if (length == 0) return;
  const double s = 1 / static_cast<Extended>(length);
  ScalePoint(point, s, s, s);
}

void ScalePoint(Point3D& point, double fx, double fy, double fz) {
  point.x = static_cast<Extended>(point.x) * fx;
  point.y = static_cast<Extended>(point.y) * fy;
  point.z = static_cast<Extended>(point.z) * fz;
}
