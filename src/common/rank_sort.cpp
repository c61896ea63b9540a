// SPDX-License-Identifier: MIT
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
    // Each digit's slots filled from both ends at once: the items of the
    // first half forwards from the digit's start, those of the second half
    // backwards from its end. Items sharing a digit (most of them, in the
    // upper bytes) then make two chains of slot updates, each waiting on the
    // store before it, instead of one twice as long. The order stays stable:
    // a digit's items of the first half (and the middle one) take its lowest
    // slots in their order, those of the second half its highest slots, the
    // later ones higher; and the two meet exactly, as the digit's count is
    // both halves' items.
    int start[256], end[256];
    for (int digit = 0, sum = 0; digit < 256; ++digit) {
      start[digit] = sum;
      sum += histogram[b][digit];
      end[digit] = sum;
    }
    int low = 0, high = count - 1;
    for (; low < high; ++low, --high) {
      const std::uint64_t first = from[low], last = from[high];
      to[start[first >> shift & 0xff]++] = first;
      to[--end[last >> shift & 0xff]] = last;
    }
    if (low == high) to[start[from[low] >> shift & 0xff]] = from[low];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + count, items);
}

}  // namespace kav
