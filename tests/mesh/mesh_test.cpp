/*
 * Checks the mesh operations on small meshes whose results can be worked out by hand. The tests
 * share one static mesh, which the fixture fills with junk and initialises again before each of
 * them, so none depends on what another left. Vertices, faces and the indexes within a face are
 * all counted from 1, so the last valid slot is the count itself. Most tests add vertices first,
 * then faces that refer to them by number, then run one operation and compare coordinates.
 */
#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

MeshObject mesh;

class MeshTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, since the tables do not depend on the mesh.
  static void SetUpTestSuite() { InitAngleTables(); }
  void SetUp() override {
    std::memset(&mesh, 0x5A, sizeof mesh);  // InitMesh must not rely on cleared storage
    InitMesh(mesh);
  }
};

FaceRec Triangle(int16_t a, int16_t b, int16_t c) {
  FaceRec face;
  ClearFace(face);
  AddIndex(face, a);
  AddIndex(face, b);
  AddIndex(face, c);
  return face;
}

// With the default tolerance of 0 the coordinates must match exactly, so callers pass one only
// where rounding is expected.
void ExpectPoint(const Point3D& p, double x, double y, double z, double tolerance = 0) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.z, z, tolerance);
}

TEST_F(MeshTest, InitMeshEmptiesTheMeshAndClearsThePosition) {
  EXPECT_EQ(mesh.vertexCount, 0);
  EXPECT_EQ(mesh.faceCount, 0);
  EXPECT_EQ(mesh.position[0], 0);
  EXPECT_EQ(mesh.position[1], 0);
  EXPECT_EQ(mesh.position[2], 0);
}

// The extra vertex has coordinates unlike the last accepted one, so overwriting the last slot
// would show as well as a wrong count.
TEST_F(MeshTest, AddVertexStopsAtTheCapacity) {
  for (int i = 1; i <= MaxVertices; ++i) AddVertex(mesh, i, -i, 0.5);
  AddVertex(mesh, -1, -1, -1);
  EXPECT_EQ(mesh.vertexCount, MaxVertices);
  ExpectPoint(mesh.vertices[MaxVertices], MaxVertices, -MaxVertices, 0.5);
}

TEST_F(MeshTest, AddFaceCopiesTheRecordAndStopsAtTheCapacity) {
  // The third index carries the face's number, which tells the last accepted face from the others
  // and from the rejected one.
  for (int i = 1; i <= MaxFaces; ++i) AddFace(mesh, Triangle(1, 2, static_cast<int16_t>(i)));
  AddFace(mesh, Triangle(7, 8, 9));
  EXPECT_EQ(mesh.faceCount, MaxFaces);
  EXPECT_EQ(mesh.faces[MaxFaces].count, 3);
  EXPECT_EQ(mesh.faces[MaxFaces].idx[3], MaxFaces);
}

TEST_F(MeshTest, AddIndexKeepsAtMostFourVertices) {
  FaceRec face = Triangle(1, 2, 3);
  AddIndex(face, 4);
  AddIndex(face, 5);
  EXPECT_EQ(face.count, 4);
  EXPECT_EQ(face.idx[4], 4);
  ClearFace(face);
  EXPECT_EQ(face.count, 0);
  EXPECT_EQ(face.idx[1], 1);  // only the count is cleared
}

TEST_F(MeshTest, RotateMeshTurnsTheVerticesAndTheNormals) {
  AddVertex(mesh, 1, 0, 0);
  AddFace(mesh, Triangle(1, 1, 1));
  mesh.faces[1].normal = Point3D{1, 0, 0, 0, 0};
  mesh.vertices[2] = Point3D{1, 0, 0, 0, 0};  // beyond vertexCount: left alone
  RotateMesh(mesh, 0, 0, 90);
  ExpectPoint(mesh.vertices[1], 0, 1, 0, 1e-15);
  ExpectPoint(mesh.faces[1].normal, 0, 1, 0, 1e-15);
  ExpectPoint(mesh.vertices[2], 1, 0, 0);
}

TEST_F(MeshTest, ScaleAndTranslateMoveOnlyTheVertices) {
  AddVertex(mesh, 1, -2, 3);
  AddFace(mesh, Triangle(1, 1, 1));
  mesh.faces[1].normal = Point3D{0, 0, 1, 0, 0};
  ScaleMesh(mesh, 2, 3, 4);
  TranslateMesh(mesh, 10, 20, 30);
  // Scaling comes first: 1 * 2 + 10 = 12, -2 * 3 + 20 = 14 and 3 * 4 + 30 = 42.
  ExpectPoint(mesh.vertices[1], 12, 14, 42);
  ExpectPoint(mesh.faces[1].normal, 0, 0, 1);
  EXPECT_EQ(mesh.position[0], 0);
}

TEST_F(MeshTest, CenterAndFitPutEveryVertexOnTheSphere) {
  AddVertex(mesh, 0, 0, 0);
  AddVertex(mesh, 2, 0, 0);
  AddVertex(mesh, 0, 4, 0);
  AddVertex(mesh, 2, 4, 0);
  CenterMesh(mesh);
  ExpectPoint(mesh.vertices[1], -1, -2, 0);
  ExpectPoint(mesh.vertices[2], 1, -2, 0);
  ExpectPoint(mesh.vertices[3], -1, 2, 0);
  ExpectPoint(mesh.vertices[4], 1, 2, 0);
  FitMesh(mesh, 180);
  // Centred on the mean (1, 2, 0), each corner lies sqrt(1 + 4) from the origin, so this one
  // factor brings all four to radius 180.
  const double s = 180 / std::sqrt(5.0);
  ExpectPoint(mesh.vertices[1], -s, -2 * s, 0, 1e-13);
  ExpectPoint(mesh.vertices[4], s, 2 * s, 0, 1e-13);
  for (int i = 1; i <= 4; ++i) {
    const Point3D& v = mesh.vertices[i];
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 180, 1e-12);
  }
}

// The farthest vertex is 20 from the origin, so the factor is 5 / 20 and 10 becomes 2.5. Measured
// from the mean, 15, the factor would be 1 and nothing would move.
TEST_F(MeshTest, FitMeasuresFromTheOriginNotFromTheMean) {
  AddVertex(mesh, 10, 0, 0);
  AddVertex(mesh, 20, 0, 0);
  FitMesh(mesh, 5);
  ExpectPoint(mesh.vertices[1], 2.5, 0, 0);
  ExpectPoint(mesh.vertices[2], 5, 0, 0);
}

// Neither may divide by zero: with the floating-point traps live that would end the program.
TEST_F(MeshTest, CenterAndFitLeaveAMeshWithoutExtentUnchanged) {
  // The exception flags stay set until cleared, so earlier arithmetic could otherwise fail the
  // check below.
  std::feclearexcept(FE_ALL_EXCEPT);
  CenterMesh(mesh);  // no vertex: no mean
  AddVertex(mesh, 0, 0, 0);
  AddVertex(mesh, 0, 0, 0);
  FitMesh(mesh, 180);  // every vertex at the origin: no scale
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  ExpectPoint(mesh.vertices[1], 0, 0, 0);
  ExpectPoint(mesh.vertices[2], 0, 0, 0);
}

TEST_F(MeshTest, ProjectMeshAddsThePositionToEveryVertex) {
  AddVertex(mesh, 0, 0, 0);
  AddVertex(mesh, 100, 50, 0);
  ProjectMesh(mesh);
  EXPECT_EQ(mesh.vertices[1].sx, 160);
  EXPECT_EQ(mesh.vertices[1].sy, 100);
  EXPECT_EQ(mesh.vertices[2].sx, 210);
  EXPECT_EQ(mesh.vertices[2].sy, 125);
  mesh.position[0] = 10;
  mesh.position[2] = 512;
  ProjectMesh(mesh);
  // The position's z of 512 doubles the scale: 160 + (100 + 10) = 270, where z 0 gave 160 + 100 /
  // 2 = 210.
  EXPECT_EQ(mesh.vertices[2].sx, 270);
  EXPECT_EQ(mesh.vertices[2].sy, 150);
  // The position enters only the screen coordinates; were it stored in the vertices, repeated
  // projection would make the mesh drift.
  ExpectPoint(mesh.vertices[2], 100, 50, 0);
}

TEST_F(MeshTest, ComputeNormalsGivesTheUnitNormalOfTheWinding) {
  AddVertex(mesh, 0, 0, 0);
  AddVertex(mesh, 10, 0, 0);
  AddVertex(mesh, 10, 10, 0);
  AddVertex(mesh, 20, 0, 0);
  AddVertex(mesh, 0, 3, 4);
  struct Case {
    FaceRec face;
    double x, y, z;
  };
  FaceRec quad = Triangle(1, 2, 3);
  // Vertex 5 lies off the plane of the other three, so using it would tilt the normal.
  AddIndex(quad, 5);  // a fourth vertex takes no part
  const Case cases[] = {
      {Triangle(1, 2, 3), 0, 0, 1},      {Triangle(3, 2, 1), 0, 0, -1},
      {Triangle(1, 2, 4), 0, 0, 0},  // on one line: the zero vector
      {Triangle(2, 1, 5), 0, 0.8, -0.6}, {quad, 0, 0, 1},
  };
  for (const Case& c : cases) AddFace(mesh, c.face);
  ComputeNormals(mesh);
  for (int i = 1; i <= mesh.faceCount; ++i) {
    const Case& c = cases[i - 1];
    SCOPED_TRACE(i);
    ExpectPoint(mesh.faces[i].normal, c.x, c.y, c.z);
  }
}

}  // namespace
