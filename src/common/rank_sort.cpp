#include "common/rank_sort.h"

#include <algorithm>
#include <utility>

#include "common/checks.h"

namespace kav {

void sort_by_rank(std::uint64_t* items, int count, std::uint64_t* spare) {
  KAV_CHECK(count >= 0 && count <= RANK_SORT_CAPACITY);
  if (count == 0) return;
  // A stable radix sort, a byte of the rank at a time from the lowest; a byte
  // that all ranks share is skipped.
  int histogram[4][256] = {};
  for (int i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) ++histogram[b][items[i] >> (32 + 8 * b) & 0xff];
  }
  std::uint64_t* from = items;
  std::uint64_t* to = spare;
  for (int b = 0; b < 4; ++b) {
    const int shift = 32 + 8 * b;
    if (histogram[b][from[0] >> shift & 0xff] == count) continue;
    int start[256];
    for (int digit = 0, sum = 0; digit < 256; ++digit) {
      start[digit] = sum;
      sum += histogram[b][digit];
    }
    for (int i = 0; i < count; ++i) to[start[from[i] >> shift & 0xff]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + count, items);
}

}  // namespace kav
