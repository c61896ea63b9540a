// SPDX-License-Identifier: MIT
// Ranks of floats for the radix sort: both order like the values; one gives
// -0 and +0 one rank, the other puts -0 just below +0. The sort keeps equal
// ranks in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "common/rank_sort.h"

namespace kav {
namespace {

TEST(RankSort, RanksOrderLikeTheValues) {
  const float infinity = std::numeric_limits<float>::infinity();
  const float ascending[] = {-infinity, -3e38f, -1.0f, -1e-45f, -0.0f, 0.0f, 1e-45f, 1.0f, 3e38f, infinity};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    const float below = ascending[i - 1];
    const float above = ascending[i];
    EXPECT_LT(value_rank_zeros_apart(below), value_rank_zeros_apart(above)) << below << " " << above;
    if (below == above) {
      EXPECT_EQ(value_rank_zeros_equal(below), value_rank_zeros_equal(above)) << below << " " << above;
    } else {
      EXPECT_LT(value_rank_zeros_equal(below), value_rank_zeros_equal(above)) << below << " " << above;
    }
  }
}

TEST(RankSort, SortsByRankKeepingTheOrderOfEqualRanks) {
  // Rank in the upper half, position in the lower: (rank, position).
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> input = {{0x80000002u, 1}, {0x00000001u, 2},
                                                                      {0x80000002u, 3}, {0xFFFFFFFFu, 4},
                                                                      {0x00000001u, 5}, {0x7F000000u, 6}};
  std::vector<std::uint64_t> items, spare(input.size());
  for (const auto& [rank, position] : input) items.push_back(std::uint64_t{rank} << 32 | position);
  sort_by_rank(items.data(), static_cast<int>(items.size()), spare.data());
  std::vector<std::uint32_t> positions;
  for (const std::uint64_t item : items) positions.push_back(static_cast<std::uint32_t>(item));
  EXPECT_EQ(positions, (std::vector<std::uint32_t>{2, 5, 6, 1, 3, 4}));
  sort_by_rank(items.data(), 0, spare.data());  // nothing to sort
}

TEST(RankSort, SameOrderAsAStableSortOnSeededItems) {
  // Odd and even counts up to the capacity, ranks that share one, two or
  // three of their bytes or none, and runs of equal ranks.
  std::mt19937 random(23);
  std::vector<std::uint64_t> items, expected, spare(RANK_SORT_CAPACITY);
  for (int round = 0; round < 400; ++round) {
    const int count = static_cast<int>(random() % (RANK_SORT_CAPACITY + 1));
    const std::uint32_t shared = static_cast<std::uint32_t>(random());
    const std::uint32_t varying = 0xFFFFFFFFu >> (8 * (round % 4));
    const std::uint32_t equal_runs = round % 3 == 0 ? 0xFFFFFFF0u : 0xFFFFFFFFu;
    items.clear();
    for (int k = 0; k < count; ++k) {
      const std::uint32_t rank =
          ((shared & ~varying) | (static_cast<std::uint32_t>(random()) & varying)) & equal_runs;
      items.push_back(std::uint64_t{rank} << 32 | static_cast<std::uint32_t>(k));
    }
    expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](std::uint64_t a, std::uint64_t b) { return a >> 32 < b >> 32; });
    sort_by_rank(items.data(), count, spare.data());
    ASSERT_EQ(items, expected) << "round " << round << ", " << count << " items";
  }
}

}  // namespace
}  // namespace kav
