// Ranks of floats for the radix sort: both order like the values; one gives
// -0 and +0 one rank, the other puts -0 just below +0. The sort keeps equal
// ranks in their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

}  // namespace
}  // namespace kav
