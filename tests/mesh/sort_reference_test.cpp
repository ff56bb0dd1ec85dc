// SortFaces against the walking-pivot exchange sort written directly on the list of
// references: random lists with distinct depths, with a few or many equal ones, and with
// infinities and NaNs must come out in the same order, reference for reference.
#include "mesh/depth_order.h"

#if EDITION_SORTED

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

void ReferenceSort(FaceList& list, int16_t lo, int16_t hi) {
  if (hi < lo) return;
  int16_t p = lo;
  int16_t i = lo;
  int16_t j = hi;
  bool moved = true;
  while (moved) {
    moved = false;
    while (!(list[p]->depth > list[j]->depth) && j != p) --j;
    if (j == p) break;
    std::swap(list[p], list[j]);
    p = j;
    while (!(list[p]->depth < list[i]->depth) && i != p) ++i;
    if (i == p) break;
    moved = true;
    std::swap(list[p], list[i]);
    p = i;
  }
  if (p - 1 > lo) ReferenceSort(list, lo, static_cast<int16_t>(p - 1));
  if (p + 1 < hi) ReferenceSort(list, static_cast<int16_t>(p + 1), hi);
}

double RandomDepth(std::mt19937& random, int kind) {
  switch (kind) {
    case 0:  // distinct reals, as rotated meshes give
      return std::uniform_real_distribution<double>(-540.0, 540.0)(random);
    case 1:  // a few equal ones
      return static_cast<double>(random() % 2000) * 0.5 - 500.0;
    case 2:  // many equal ones
      return static_cast<double>(random() % 7);
    default: {  // reals with infinities and NaNs among them
      const double specials[] = {std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
      if (random() % 10 == 0) return specials[random() % 3];
      return std::uniform_real_distribution<double>(-540.0, 540.0)(random);
    }
  }
}

TEST(SortReferenceTest, SameOrderAsTheExchangeSortOnTheListItself) {
  std::mt19937 random(314);
  std::vector<FaceRec> faces(MaxFaces);
  for (int trial = 0; trial < 400; ++trial) {
    const int kind = trial % 4;
    const auto n = static_cast<int16_t>(1 + random() % MaxFaces);
    FaceList list{};
    FaceList expected{};
    for (int k = 1; k <= n; ++k) {
      faces[k - 1].depth = RandomDepth(random, kind);
      list[k] = &faces[k - 1];
      expected[k] = &faces[k - 1];
    }
    SortFaces(list, 1, n);
    ReferenceSort(expected, 1, n);
    for (int k = 1; k <= n; ++k) {
      ASSERT_EQ(list[k], expected[k]) << "trial " << trial << ", position " << k;
    }
  }
}

}  // namespace

#endif
