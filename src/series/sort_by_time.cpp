// SPDX-License-Identifier: MIT
#include "series/sort_by_time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/arithmetic.h"
#include "common/rank_sort.h"

namespace kav {
void sort_by_time(float* key, float* carried, int count, SortScratch& scratch) {
  // 1. Fewer than two pairs are already in order.
  if (count < 2) return;

  // 2. The first outer step of the exchange sort compares position 1 with
  //    every other key, so a key that is not a number anywhere ends the run
  //    with the indefinite fault. Keys that never fall are never exchanged.
  bool in_order = true;
  for (int i = 0; i < count; ++i) {
    if (std::isnan(key[i])) report_arithmetic_fault(FAULT_INDEFINITE);
    if (i > 0 && key[i] < key[i - 1]) in_order = false;
  }
  if (in_order) return;

  // 3. Every value ends at its rank; only the order among equal values is the
  //    exchange sort's own. The pairs by value, by input position within one.
  const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
  std::memcpy(scratch.key, key, bytes);
  std::memcpy(scratch.carried, carried, bytes);
  for (int i = 0; i < count; ++i) {
    scratch.by_value[i] =
        std::uint64_t{value_rank_zeros_equal(key[i])} << 32 | static_cast<std::uint32_t>(i + 1);
  }
  sort_by_rank(scratch.by_value, count, scratch.radix_spare);

  auto position_at = [&scratch](int rank) { return static_cast<int>(scratch.by_value[rank] & 0xffffffffu); };
  auto same_value = [&scratch](int rank, int other) {
    return scratch.by_value[rank] >> 32 == scratch.by_value[other] >> 32;
  };
  // Whether the input pairs at positions p and q are equal bit for bit.
  auto same_pair = [&scratch](int p, int q) {
    return std::bit_cast<std::uint32_t>(scratch.key[p - 1]) ==
               std::bit_cast<std::uint32_t>(scratch.key[q - 1]) &&
           std::bit_cast<std::uint32_t>(scratch.carried[p - 1]) ==
               std::bit_cast<std::uint32_t>(scratch.carried[q - 1]);
  };
  auto place = [&](int rank, int position) {
    key[rank] = scratch.key[position - 1];
    carried[rank] = scratch.carried[position - 1];
  };

  // 4. Each pair goes to its rank. Among pairs of equal value the order
  //    shows only where such pairs differ (+0 and -0 are equal values with
  //    differing bits): the runs of equal value from the one holding rank
  //    first_differing to the one holding rank last_differing may need
  //    another order.
  int first_differing = -1;
  int last_differing = -1;
  int run_start = 0;
  place(0, position_at(0));
  for (int r = 1; r < count; ++r) {
    place(r, position_at(r));
    if (!same_value(r, r - 1)) {
      run_start = r;
    } else if (!same_pair(position_at(r), position_at(run_start))) {
      if (first_differing < 0) first_differing = run_start;
      last_differing = r;
    }
  }
  if (first_differing < 0) return;

  // 5. A run whose pairs differ takes the order of the exchanges, which
  //    depends on how many smaller keys stand after each of its pairs. The
  //    pairs of smaller value than the run at hand are marked at their input
  //    positions: first all those before the first such run, then each run
  //    once it is done.
  for (int r = 0; r < count; ++r) scratch.is_smaller[r] = false;
  for (int r = 0; r < first_differing; ++r) scratch.is_smaller[position_at(r) - 1] = true;
  scratch.smaller.assign(scratch.is_smaller, count);
  for (int first = first_differing; first <= last_differing;) {
    int m = 1;
    bool differ = false;
    for (; first + m < count && same_value(first + m, first); ++m) {
      differ = differ || !same_pair(position_at(first + m), position_at(first));
    }
    if (differ) {
      // The smaller keys up to each pair's input position, one count a pair;
      // the gaps are their differences (the last one's up to first, all the
      // smaller keys).
      for (int i = 0; i < m; ++i) scratch.gaps[i] = scratch.smaller.marked_up_to(position_at(first + i));
      for (int i = 0; i < m; ++i)
        scratch.gaps[i] = (i + 1 < m ? scratch.gaps[i + 1] : first) - scratch.gaps[i];
      order_equal_keys(scratch.gaps, m, scratch.order, scratch.run);
      for (int i = 0; i < m; ++i) place(first + i, position_at(first + scratch.order[i]));
    }
    // Later runs count this one among their smaller keys; after the last
    // run nothing counts any more.
    if (first + m <= last_differing) {
      for (int i = 0; i < m; ++i) scratch.smaller.mark(position_at(first + i));
    }
    first += m;
  }
}

}  // namespace kav
