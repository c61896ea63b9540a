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
// / 2 comparisons whenever that changes nothing: when no two pairs of equal
// key value differ, every correct ordering is the exchange sort's, so each
// pair goes straight to its rank; otherwise the exchanges run.
//
// Values are moved as they are stored, bit for bit. A key that is not a
// number cannot be ordered: comparing it is the indefinite arithmetic fault.
#pragma once

#include <cstdint>

#include "common/fixed_array.h"

namespace kav {

// key[0] and carried[0] are element 1; count pairs are ordered. Fewer than two
// pairs are left as they are.
void sort_by_time(float* key, float* carried, int count);

// Sorts items[0..count), count <= 2 * MAX_POINTS, ascending on their upper
// 32 bits (a rank), keeping the order of items with equal ranks.
void sort_by_rank(std::uint64_t* items, int count);

template <int Capacity>
void sort_by_time(FixedArray<float, Capacity>& key, FixedArray<float, Capacity>& carried, int count) {
  sort_by_time(key.data(), carried.data(), count);
}

}  // namespace kav
