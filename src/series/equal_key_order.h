// SPDX-License-Identifier: MIT
// The order in which the exchange sort of sort_by_time leaves pairs of equal
// key, found without the exchanges.
//
// Take the pairs of one key value v, its run. Two facts make their order a
// small problem of its own:
// - Only the run's pairs and the keys below v take part: the exchanges, seen
//   on the keys up to v alone, are the exchange sort of those keys, and a key
//   above v changes nothing there.
// - Among those, only where the smaller keys stand counts, not their values.
//   When the outer position reaches a pair of the run, the exchanges carry it
//   to the first smaller key after it, which takes its place, and it waits
//   there until the outer position reaches it again. A pair of the run
//   moves at no other time.
//
// So write the run as its pairs in input order, with gaps[i] smaller keys
// after pair i (before the next pair, or after the last one); smaller keys
// before the first pair play no part. Count places from the first pair. With
// S smaller keys in all, the outer position finds a pair of the run at each
// of the places 0 .. S - 1 and carries it on to the next smaller key not yet
// taken; at place S the pair it finds has no smaller key left after it, and
// nothing moves any more. The pairs waiting ahead of the outer position form
// a queue in the order of their places: a pair carried on joins at the back,
// and at a smaller key's place the pair found is the front one. Walking the
// places 0 .. S - 1, a pair of the run that has not moved yet joins the
// queue, and a smaller key's place passes the front pair on to the back. From
// place S on, the places hold, in order, the pairs of the run that never
// moved, each at its own place, and the queue's pairs, one at each smaller
// key's place, from the front.
//
// Example: keys (2, 2, 1, 1, 1) with carried (a, b, c, d, e). The run of the
// value 2 is a, b with gaps (0, 3), so S = 3. Place 0: a joins, [a]. Place 1:
// b joins, [a, b]. Place 2 is a smaller key's: a is passed on, [b, a]. Place
// 3 is S; from there the two places hold the queue from the front, b then a:
// keys (1, 1, 1, 2, 2) with carried (c, d, e, b, a).
//
// The queue is never rotated one pair at a time. Seen as a ring with a front
// mark, a pair that joins is inserted just before the front, and passing
// pairs on only moves the mark, by gaps[i] places modulo the ring's size. The
// ring's final arrangement follows from the insertion indices taken from the
// last one back, each pair taking the j-th place still free, which a
// counting tree finds in O(log m): the whole run costs O(m log m).
#pragma once

#include "common/capacity.h"

namespace kav {

// Marks on the places 1 .. count, counted and found in O(log count) (a
// Fenwick tree: entry p counts the marks on the places p - lowbit(p) + 1 ..
// p, lowbit(p) being p's lowest set bit).
class PlaceMarks {
 public:
  // count <= RESTORED_CAPACITY. The places whose flag (flags[0] for place 1)
  // is set are marked, the others not, in O(count).
  void assign(const bool* flags, int count);
  // Every place marked, in O(count).
  void mark_all(int count);

  void mark(int place) {
    for (; place <= count_; place += place & -place) ++tree_[place];
  }
  void unmark(int place) {
    for (; place <= count_; place += place & -place) --tree_[place];
  }
  // The number of marked places among 1 .. place.
  int marked_up_to(int place) const {
    int marked = 0;
    for (; place > 0; place -= place & -place) marked += tree_[place];
    return marked;
  }
  // The place of the n-th marked place, 1 <= n <= the number marked.
  int nth_marked(int n) const;

 private:
  int count_ = 0;
  int tree_[RESTORED_CAPACITY + 1];
};

// The room order_equal_keys works in; the caller owns it.
struct EqualKeyScratch {
  PlaceMarks free_places;
  int inserted_at[RESTORED_CAPACITY];
  int ring[RESTORED_CAPACITY];
};

// For a run of m pairs (numbered 0 .. m - 1 in input order, m <=
// RESTORED_CAPACITY) with gaps[i] smaller keys after pair i, writes to
// order[0 .. m) the numbers of the pairs in the order the exchanges leave them.
void order_equal_keys(const int* gaps, int m, int* order, EqualKeyScratch& scratch);

}  // namespace kav
