// SPDX-License-Identifier: MIT
#include "series/equal_key_order.h"

#include <bit>

namespace kav {

void PlaceMarks::assign(const bool* flags, int count) {
  count_ = count;
  for (int place = 1; place <= count; ++place) tree_[place] = flags[place - 1] ? 1 : 0;
  // Each entry adds its count to the one entry whose range holds its own.
  for (int place = 1; place <= count; ++place) {
    const int holder = place + (place & -place);
    if (holder <= count) tree_[holder] += tree_[place];
  }
}

void PlaceMarks::mark_all(int count) {
  count_ = count;
  for (int place = 1; place <= count; ++place) tree_[place] = place & -place;
}

int PlaceMarks::nth_marked(int n) const {
  // Descends the tree: the largest place before which fewer than n are
  // marked.
  int place = 0;
  for (int step = static_cast<int>(std::bit_floor(static_cast<unsigned>(count_))); step > 0; step >>= 1) {
    if (place + step <= count_ && tree_[place + step] < n) {
      place += step;
      n -= tree_[place];
    }
  }
  return place + 1;
}

void order_equal_keys(const int* gaps, int m, int* order, EqualKeyScratch& scratch) {
  int smaller = 0;  // S
  for (int i = 0; i < m; ++i) smaller += gaps[i];

  // 1. The pairs at the places 0 .. S - 1 join the ring, each just before the
  //    front mark, which then moves past the smaller keys of its gap that lie
  //    before place S. `joined` pairs join; the last of them leaves `left`
  //    smaller keys of its gap at place S and beyond.
  int joined = 0;
  int front = 0;
  int left = 0;
  for (int place = 0; joined < m && place < smaller; ++joined) {
    scratch.inserted_at[joined] = front;
    const int passed = gaps[joined] < smaller - 1 - place ? gaps[joined] : smaller - 1 - place;
    front = (front + 1 + passed) % (joined + 1);
    left = gaps[joined] - passed;
    place += gaps[joined] + 1;
  }

  // 2. The ring as it stands at the end: the pairs from the last one to join
  //    back, each at the inserted_at-th place still free.
  scratch.free_places.mark_all(joined);
  for (int j = joined - 1; j >= 0; --j) {
    const int place = scratch.free_places.nth_marked(scratch.inserted_at[j] + 1);
    scratch.ring[place - 1] = j;
    scratch.free_places.unmark(place);
  }

  // 3. From place S on: the smaller keys left of the last gap that joined,
  //    then each pair that never moved followed by its gap, the smaller keys'
  //    places taking the ring's pairs from the front mark on.
  int out = 0;
  auto take_front = [&] {
    order[out++] = scratch.ring[front];
    front = front + 1 == joined ? 0 : front + 1;
  };
  for (int s = 0; s < left; ++s) take_front();
  for (int i = joined; i < m; ++i) {
    order[out++] = i;
    for (int s = 0; s < gaps[i]; ++s) take_front();
  }
}

}  // namespace kav
