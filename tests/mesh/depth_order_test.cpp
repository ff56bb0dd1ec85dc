/*
 * Pins the exact order in which SortFaces leaves a list of face pointers, and the sum FaceDepth
 * stores in a face, in builds where MESH_DEPTH_SORTED is on. The sort tests fill a list from
 * position 1, sort a range of it in place and read back letters or pointers. The depth tests add
 * vertices to a mesh held by the fixture and compare sums exactly.
 */
#include "mesh/depth_order.h"

#if MESH_DEPTH_SORTED

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Faces named 'A', 'B', ... by their colour, listed in that order at positions 1 to n.
struct NamedFaces {
  // The list points into faces, which gets its full size here; resizing it later or copying the
  // struct would leave the pointers aimed at the old elements.
  explicit NamedFaces(const std::vector<double>& depths) : faces(depths.size()) {
    for (size_t k = 0; k < depths.size(); ++k) {
      faces[k].color = static_cast<uint8_t>('A' + k);
      faces[k].depth = depths[k];
      list[static_cast<int>(k) + 1] = &faces[k];
    }
  }

  std::string Order(int lo, int hi) const {
    std::string names;
    for (int position = lo; position <= hi; ++position)
      names += static_cast<char>(list[position]->color);
    return names;
  }

  std::vector<FaceRec> faces;
  FaceList list{};
};

std::string Sorted(const std::vector<double>& depths) {
  NamedFaces named(depths);
  const auto n = static_cast<int16_t>(depths.size());
  SortFaces(named.list, 1, n);
  return named.Order(1, n);
}

// Ties are pinned as well: a stable sort would give EGBACFD in the first case and fail.
TEST(SortFacesTest, OrdersByAscendingDepthAsTheWalkingPivotLeavesThem) {
  struct Case {
    std::vector<double> depths;
    const char* order;
  } const cases[] = {
      {{5, 3, 5, 8, 1, 5, 2}, "EGBCAFD"},  // equal depths A, C, F end as C, A, F
      {{7}, "A"},
      {{2, 1}, "BA"},
      {{1, 2}, "AB"},
      {{4, 4}, "AB"},
      {{3, 3, 3, 3, 3}, "ABCDE"},
      {{1, 2, 3, 4, 5}, "ABCDE"},
      {{5, 4, 3, 2, 1}, "EDCBA"},
      {{-3, 10, -7.5, 0}, "CADB"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.depths), c.order);
}

TEST(SortFacesTest, EmptyRangeReadsNothing) {
  FaceList list{};  // null references: any read would fail
  SortFaces(list, 1, 0);
  SortFaces(list, 5, 2);
  EXPECT_EQ(list[1], nullptr);
}

// A (9) and E (5) would swap ends in a full sort, yet stay put; B, C and D (8, 7, 6) are reversed
// between them.
TEST(SortFacesTest, TouchesOnlyPositionsLoToHi) {
  NamedFaces named({9, 8, 7, 6, 5});
  SortFaces(named.list, 2, 4);
  EXPECT_EQ(named.Order(1, 5), "ADCBE");
}

TEST(SortFacesTest, FullListOfEqualOrAscendingDepthsStaysInIndexOrder) {
  for (const bool ascending : {false, true}) {
    std::vector<double> depths(MaxFaces);
    for (int k = 0; k < MaxFaces; ++k) depths[k] = ascending ? k - 400.0 : 1.5;
    NamedFaces named(depths);
    SortFaces(named.list, 1, MaxFaces);
    for (int position = 1; position <= MaxFaces; ++position) {
      ASSERT_EQ(named.list[position], &named.faces[position - 1]) << position;
    }
  }
}

TEST(SortFacesTest, ScrambledDepthsComeOutAscending) {
  std::vector<double> depths(500);
  uint32_t seed = 12345;
  for (double& depth : depths) {
    // Unsigned wrap-around keeps the sequence the same on every run; the depths are whole numbers
    // from -50 to 50.
    seed = seed * 1103515245u + 12345u;
    depth = static_cast<double>((seed >> 16) % 101) - 50.0;  // many repeats
  }
  NamedFaces named(depths);
  SortFaces(named.list, 1, 500);
  std::vector<const FaceRec*> seen;
  for (int position = 1; position <= 500; ++position) {
    if (position > 1) {
      EXPECT_LE(named.list[position - 1]->depth, named.list[position]->depth);
    }
    seen.push_back(named.list[position]);
  }
  // Sorting by address brings duplicates together for unique. The order check alone would pass a
  // list holding one face 500 times.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

class FaceDepthTest : public testing::Test {
 protected:
  // Appends its vertices to the mesh, so a second face gets numbers of its own; vertex numbers and
  // idx slots both start at 1.
  FaceRec Face(const std::vector<double>& zs) {
    FaceRec face{};
    for (const double z : zs) {
      const auto number = ++mesh->vertexCount;
      mesh->vertices[number].z = z;
      face.idx[++face.count] = number;
    }
    return face;
  }

  std::unique_ptr<MeshObject> mesh = std::make_unique<MeshObject>();
};

TEST_F(FaceDepthTest, SumsTheZOfTheFaceVertices) {
  FaceRec face = Face({1.5, -4.0, 10.25});
  face.depth = 99.0;
  FaceDepth(face, *mesh);
  EXPECT_EQ(face.depth, 7.75);
}

TEST_F(FaceDepthTest, FaceWithoutVerticesHasDepthZero) {
  FaceRec face = Face({});
  face.depth = 99.0;
  FaceDepth(face, *mesh);
  EXPECT_EQ(face.depth, 0.0);
}

// 1 + 2^-53 rounds back to 1 at every step; a sum kept wider would end at 1 + 2^-52.
TEST_F(FaceDepthTest, SumIsRoundedToADoubleAfterEachAddition) {
  // Half the gap between 1 and the next double, so the tie goes to the even neighbour, 1. Adding
  // the two tiny values first would also end at 1 + 2^-52.
  const double tiny = 0x1p-53;
  FaceRec face = Face({1.0, tiny, tiny});
  FaceDepth(face, *mesh);
  EXPECT_EQ(face.depth, 1.0);
}

// Four vertices weigh four times their mean, three vertices three times.
TEST_F(FaceDepthTest, QuadAndTriangleOfEqualMeanZDiffer) {
  // The sign flips the order: the quad's 40 sorts after the triangle's 30, but its -40 before -30.
  for (const double mean : {10.0, -10.0}) {
    FaceRec quad = Face({mean, mean, mean, mean});
    FaceRec triangle = Face({mean, mean, mean});
    FaceDepth(quad, *mesh);
    FaceDepth(triangle, *mesh);
    EXPECT_EQ(quad.depth, 4 * mean);
    EXPECT_EQ(triangle.depth, 3 * mean);
  }
}

}  // namespace

#endif
