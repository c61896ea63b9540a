// SPDX-License-Identifier: MIT
// Ordering by time.
//
// sort_by_time puts pairs held in two parallel arrays into ascending order of
// the first array (the key), in place, carrying the second array along. It is
// an exchange sort: for every position I from the first to the second-last,
// each later position J whose key is strictly smaller than the current key(I)
// is exchanged with I. Equal keys (+0 and -0 included) are never exchanged
// with each other, yet two pairs with equal keys can change their order when a
// smaller key passes one of them. That order matters to the resampling, which
// takes the ordinate of the last pair at a shared time, so it is part of the
// result; a stable sort would give a different one.
//
// Example: keys (2, 2, 1) with carried (a, b, c) become keys (1, 2, 2) with
// carried (c, b, a): at I = 1 the key 1 at J = 3 is exchanged with the first
// 2, which thereby moves behind the second one.
//
// The result is the exchange sort's, reached without its count * (count - 1)
// / 2 comparisons: every pair goes to the rank of its key value, and where
// pairs of equal value differ, their order among themselves is the one the
// exchanges leave, found from where the smaller keys stand (see
// equal_key_order.h): O(count log count) in all.
//
// Values are moved as they are stored, bit for bit. A key that is not a
// number cannot be ordered: comparing it is the indefinite arithmetic fault.
#pragma once

#include <cstdint>

#include "common/capacity.h"
#include "common/fixed_array.h"
#include "series/equal_key_order.h"

namespace kav {

// The room sort_by_time works in; the caller owns it. Nothing in it is
// carried from one call to the next.
struct SortScratch {
  // value_rank_zeros_equal << 32 | input position, by value.
  std::uint64_t by_value[RESTORED_CAPACITY];
  // The input pairs, element 1 at [0].
  float key[RESTORED_CAPACITY];
  float carried[RESTORED_CAPACITY];
  // The input positions of the pairs of smaller value than the run at hand.
  PlaceMarks smaller;
  bool is_smaller[RESTORED_CAPACITY];
  // One run of equal values: the smaller keys after each of its pairs, and
  // the order the exchanges leave its pairs in.
  int gaps[RESTORED_CAPACITY];
  int order[RESTORED_CAPACITY];
  EqualKeyScratch run;
  // The room a radix pass writes to.
  std::uint64_t radix_spare[RESTORED_CAPACITY];
};

// key[0] and carried[0] are element 1; count pairs are ordered, count <=
// RESTORED_CAPACITY. Fewer than two pairs are left as they are.
void sort_by_time(float* key, float* carried, int count, SortScratch& scratch);

template <int Capacity>
void sort_by_time(FixedArray<float, Capacity>& key, FixedArray<float, Capacity>& carried, int count,
                  SortScratch& scratch) {
  sort_by_time(key.data(), carried.data(), count, scratch);
}

}  // namespace kav
