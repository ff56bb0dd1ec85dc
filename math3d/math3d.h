// Vector math: the sine and cosine of every whole degree, and the operations on one point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math3d/reals.h"

// A point or a direction; sx and sy hold its screen position after the latest ProjectPoint.
struct Point3D {
  double x;
  double y;
  double z;
  int16_t sx;
  int16_t sy;
};

inline constexpr int AngleCount = 360;
extern double SinTable[AngleCount];
extern double CosTable[AngleCount];

// Fills both tables from the extended-precision pi; runs once at start-up.
void InitAngleTables();

// Turns the point about X, then Y, then Z by whole degrees (-360 to 359); sx, sy untouched.
void RotatePoint(Point3D& point, int16_t ax, int16_t ay, int16_t az);

// RotatePoint on `count` points, the first at `first` and each `stride` bytes after the one
// before: each angle is looked up once, and each turn is made on every point before the next.
void RotatePoints(Point3D* first, int count, size_t stride, int16_t ax, int16_t ay, int16_t az);

// Writes sx, sy: the perspective projection of the point moved by (dx, dy, dz).
void ProjectPoint(Point3D& point, double dx, double dy, double dz);

// Scales x, y, z to length 1; the zero vector is left unchanged.
void NormalizeVector(Point3D& point);

void ScalePoint(Point3D& point, double fx, double fy, double fz);
