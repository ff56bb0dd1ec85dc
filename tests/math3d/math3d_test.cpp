#include "math3d/math3d.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "math3d/angle_constants.h"

namespace {

class Math3dTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitAngleTables(); }
};

Point3D MakePoint(double x, double y, double z) {
  return Point3D{x, y, z, 77, -5};
}

bool SameBits(const Point3D& a, const Point3D& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(Math3dTest, TablesHoldExactValuesWhereTheTrueValueIsADouble) {
  struct Exact {
    const double* table;
    int angle;
    double value;
  };
  const Exact cases[] = {
      {SinTable, 0, 0.0},    {SinTable, 30, 0.5},   {SinTable, 90, 1.0},   {SinTable, 150, 0.5},
      {SinTable, 210, -0.5}, {SinTable, 270, -1.0}, {SinTable, 330, -0.5}, {CosTable, 0, 1.0},
      {CosTable, 60, 0.5},   {CosTable, 120, -0.5}, {CosTable, 180, -1.0}, {CosTable, 240, -0.5},
      {CosTable, 300, 0.5},
  };
  for (const Exact& c : cases) {
    EXPECT_EQ(c.table[c.angle], c.value) << (c.table == SinTable ? "sin " : "cos ") << c.angle;
  }
}

// The extended angle a = (i * pi) / 180 lies a little off the true angle, so the sine or
// cosine that should be 0 is, to first order, the offset itself: -(a - pi/2) at 90 degrees,
// -(a - pi) at 180, +(a - 3 pi/2) at 270. These values were derived from the 80-bit pi with
// exact rational arithmetic.
TEST_F(Math3dTest, TablesKeepTheTinyValuesOfTheExtendedAngles) {
  EXPECT_EQ(CosTable[90], -2.508278806334166e-20);
  EXPECT_EQ(SinTable[180], -5.016557612668332e-20);
  EXPECT_EQ(CosTable[270], 1.8366858143857543e-19);
}

// The constants a software build takes are what the x87 computes, and they are the tables.
TEST_F(Math3dTest, TablesAreTheX87sSineAndCosine) {
#if defined(__x86_64__) && defined(__GLIBC__)
  constexpr long double Pi = 0xC.90FDAA22168C235p-2L;
  for (int i = 0; i < AngleCount; ++i) {
    const long double a = (i * Pi) / 180;
    const auto sine = std::bit_cast<uint64_t>(static_cast<double>(sinl(a)));
    const auto cosine = std::bit_cast<uint64_t>(static_cast<double>(cosl(a)));
    EXPECT_EQ(std::bit_cast<uint64_t>(SineOfDegree[i]), sine) << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(CosineOfDegree[i]), cosine) << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(SinTable[i]), sine) << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(CosTable[i]), cosine) << i;
  }
#else
  GTEST_SKIP() << "no x87 with glibc's sinl here";
#endif
}

TEST_F(Math3dTest, TablesHoldTheSineAndCosineOfEveryDegree) {
  for (int i = 0; i < AngleCount; ++i) {
    const double radians = i * std::numbers::pi / 180;
    EXPECT_NEAR(SinTable[i], std::sin(radians), 1e-15) << i;
    EXPECT_NEAR(CosTable[i], std::cos(radians), 1e-15) << i;
  }
}

TEST_F(Math3dTest, RotatePointTurnsAboutXThenYThenZ) {
  struct Case {
    Point3D from;
    int16_t ax, ay, az;
    double x, y, z;
  };
  const Case cases[] = {
      {MakePoint(0, 1, 0), 90, 0, 0, 0, 0, 1},     // +y toward +z
      {MakePoint(1, 0, 0), 0, 90, 0, 0, 0, 1},     // +x toward +z
      {MakePoint(1, 0, 0), 0, 0, 90, 0, 1, 0},     // +x toward +y
      {MakePoint(0, 1, 0), 90, 90, 0, -1, 0, 0},   // X first; Y first would give (0, 0, 1)
      {MakePoint(1, 0, 0), 0, -90, 0, 0, 0, -1},   // -90 acts as 270
      {MakePoint(2, 3, 4), 180, 0, 0, 2, -3, -4},  // half a turn about X
      {MakePoint(1, 2, 3), 0, 0, -360, 1, 2, 3},
  };
  for (const Case& c : cases) {
    Point3D p = c.from;
    RotatePoint(p, c.ax, c.ay, c.az);
    const auto where = ::testing::Message() << c.ax << "," << c.ay << "," << c.az;
    EXPECT_NEAR(p.x, c.x, 1e-15) << where;
    EXPECT_NEAR(p.y, c.y, 1e-15) << where;
    EXPECT_NEAR(p.z, c.z, 1e-15) << where;
    EXPECT_EQ(p.sx, 77);
    EXPECT_EQ(p.sy, -5);
  }
}

TEST_F(Math3dTest, RotatePointByNothingLeavesThePointBitForBit) {
  const Point3D from = MakePoint(0.1, -2.7, 1e-300);
  for (int16_t angle : {0, -360}) {
    Point3D p = from;
    RotatePoint(p, angle, angle, angle);
    EXPECT_TRUE(SameBits(p, from)) << angle;
  }
}

TEST_F(Math3dTest, NegativeAngleIsTheSameTurnAsItsPositiveTwin) {
  Point3D negative = MakePoint(0.3, -1.25, 7.5);
  Point3D positive = negative;
  RotatePoint(negative, -17, -90, -359);
  RotatePoint(positive, 343, 270, 1);
  EXPECT_TRUE(SameBits(negative, positive));
}

// Expected values computed with exact rationals: each product rounded to 64 mantissa bits, the
// sum rounded to 64 bits, then once to a double. Products rounded to doubles give y = ...92cp-4.
TEST_F(Math3dTest, RotatePointSumsInExtendedPrecision) {
  Point3D p = MakePoint(0, 0.1, 1.0 / 7);
  RotatePoint(p, 2, 0, 0);
  EXPECT_EQ(p.y, 0x1.84ede60cc992bp-4);
  EXPECT_EQ(p.z, 0x1.2b8a65ffd6897p-3);
}

TEST_F(Math3dTest, ProjectPointRoundsTiesToEven) {
  struct Case {
    Point3D point;
    double dx, dy, dz;
    int16_t sx, sy;
  };
  const Case cases[] = {
      {MakePoint(0, 0, 0), 0, 0, 0, 160, 100},
      {MakePoint(100, 50, 0), 0, 0, 0, 210, 125},
      {MakePoint(100, 50, 512), 0, 0, 0, 260, 150},
      {MakePoint(5, 0, 0), 0, 0, 0, 162, 100},         // 2.5 rounds to 2
      {MakePoint(7, 0, 0), 0, 0, 0, 164, 100},         // 3.5 rounds to 4
      {MakePoint(-5, 0, 0), 0, 0, 0, 158, 100},        // -2.5 rounds to -2
      {MakePoint(3, 4, 0), 0, 0, 512, 163, 104},       // k = 1
      {MakePoint(1, -3, 0), 4, 2, 0, 162, 100},        // the offset moves the point first
      {MakePoint(79680, 0, 0), 0, 0, 0, -25536, 100},  // 39840 + 160 kept in 16 bits
  };
  for (const Case& c : cases) {
    Point3D p = c.point;
    ProjectPoint(p, c.dx, c.dy, c.dz);
    EXPECT_EQ(p.sx, c.sx) << c.point.x;
    EXPECT_EQ(p.sy, c.sy) << c.point.y;
    EXPECT_EQ(p.x, c.point.x);
    EXPECT_EQ(p.y, c.point.y);
    EXPECT_EQ(p.z, c.point.z);
  }
}

TEST_F(Math3dTest, NormalizeVectorMultipliesByTheReciprocalOfTheLength) {
  Point3D p = MakePoint(3, 0, 4);
  NormalizeVector(p);
  EXPECT_EQ(p.x, 0.6000000000000001);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.8);
  EXPECT_EQ(p.sx, 77);
  EXPECT_EQ(p.sy, -5);
}

TEST_F(Math3dTest, NormalizeVectorLeavesTheZeroVector) {
  const Point3D zero = MakePoint(0, 0, 0);
  Point3D p = zero;
  NormalizeVector(p);
  EXPECT_TRUE(SameBits(p, zero));
}

TEST_F(Math3dTest, ScalePointScalesEachAxis) {
  Point3D p = MakePoint(1, -2, 0.5);
  ScalePoint(p, 250, 250, 500);
  EXPECT_EQ(p.x, 250);
  EXPECT_EQ(p.y, -500);
  EXPECT_EQ(p.z, 250);
}

}  // namespace
