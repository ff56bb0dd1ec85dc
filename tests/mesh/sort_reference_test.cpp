// SortFaces on random lists, checked by what its order must be: a permutation of the list; where
// no two depths are equal, the one ascending order; and where some are (or NaNs and infinities
// make "ascending" no order at all), the order the walking-pivot exchange sort leaves, as its
// steps describe it, here run on positions with an explicit stack of the ranges still to sort.
#include "mesh/depth_order.h"

#if MESH_DEPTH_SORTED

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// The exchange sort of positions lo to hi of `order` by `depth` of each position's face.
void ExchangeSort(std::vector<int>& order, const std::vector<double>& depth, int lo, int hi) {
  std::vector<std::pair<int, int>> ranges = {{lo, hi}};
  while (!ranges.empty()) {
    const auto [first, last] = ranges.back();
    ranges.pop_back();
    auto at = [&](int position) { return depth[order[position]]; };
    int pivot = first;
    int left = first;
    int right = last;
    for (;;) {
      while (right != pivot && !(at(pivot) > at(right))) --right;
      if (right == pivot) break;
      std::swap(order[pivot], order[right]);
      pivot = right;
      while (left != pivot && !(at(pivot) < at(left))) ++left;
      if (left == pivot) break;
      std::swap(order[pivot], order[left]);
      pivot = left;
    }
    // The two sides are apart, so the order they are sorted in does not matter.
    if (pivot + 1 < last) ranges.emplace_back(pivot + 1, last);
    if (pivot - 1 > first) ranges.emplace_back(first, pivot - 1);
  }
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

bool AllDistinctAndOrdered(std::vector<double> depths) {
  if (std::any_of(depths.begin(), depths.end(), [](double d) { return std::isnan(d); })) {
    return false;
  }
  std::sort(depths.begin(), depths.end());
  return std::adjacent_find(depths.begin(), depths.end()) == depths.end();
}

TEST(SortReferenceTest, APermutationAscendingWhereDepthsDifferAndTheExchangeOrderOnTies) {
  std::mt19937 random(314);
  std::vector<FaceRec> faces(MaxFaces);
  for (int trial = 0; trial < 400; ++trial) {
    const int kind = trial % 4;
    const auto n = static_cast<int16_t>(1 + random() % MaxFaces);
    std::vector<double> depths(n + 1);
    FaceList list{};
    for (int k = 1; k <= n; ++k) {
      depths[k] = RandomDepth(random, kind);
      faces[k - 1].depth = depths[k];
      list[k] = &faces[k - 1];
    }
    SortFaces(list, 1, n);
    std::vector<int> sorted(n + 1);  // the face at each position, by its place in the input
    std::vector<bool> seen(n + 1);
    for (int k = 1; k <= n; ++k) {
      const auto face = static_cast<int>(list[k] - faces.data()) + 1;
      ASSERT_TRUE(face >= 1 && face <= n && !seen[face]) << "trial " << trial << ", position " << k;
      seen[face] = true;
      sorted[k] = face;
    }
    std::vector<int> expected(n + 1);
    for (int k = 0; k <= n; ++k) expected[k] = k;
    if (AllDistinctAndOrdered({depths.begin() + 1, depths.end()})) {
      std::sort(expected.begin() + 1, expected.end(),
                [&](int a, int b) { return depths[a] < depths[b]; });
    } else {
      ExchangeSort(expected, depths, 1, n);
    }
    ASSERT_EQ(sorted, expected) << "trial " << trial;
  }
}

}  // namespace

#endif
