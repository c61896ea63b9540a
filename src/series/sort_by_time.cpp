#include "series/sort_by_time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/arithmetic.h"
#include "common/capacity.h"

namespace kav {
namespace {

// The larger of the two callers: the restored signal.
constexpr int SORT_CAPACITY = RESTORED_CAPACITY;

// An unsigned number that orders like the key's value, -0 taken as +0, so
// that keys of equal value get equal numbers.
std::uint32_t value_rank(float key) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(key == 0.0f ? 0.0f : key);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Counts the input positions (1..count) of the pairs already placed, so that
// the pairs between two positions with a smaller key can be counted (a
// Fenwick tree).
class PlacedPositions {
 public:
  void clear(int count) {
    count_ = count;
    std::memset(tree_, 0, sizeof(int) * static_cast<std::size_t>(count + 1));
  }
  void add(int position) {
    for (; position <= count_; position += position & -position) ++tree_[position];
  }
  int at_or_before(int position) const {
    int placed = 0;
    for (; position > 0; position -= position & -position) placed += tree_[position];
    return placed;
  }

 private:
  int count_ = 0;
  int tree_[SORT_CAPACITY + 1];
};

struct SortScratch {
  // value_rank << 32 | input position.
  std::uint64_t by_value[SORT_CAPACITY];
  // The input pairs, element 1 at [0].
  float key[SORT_CAPACITY];
  float carried[SORT_CAPACITY];
  PlacedPositions placed;
  // One run of equal values: the input positions of its pairs, ascending;
  // the number of smaller keys after each of them; the queue of moving pairs;
  // the positions in their final order.
  int position[SORT_CAPACITY];
  int smaller[SORT_CAPACITY];
  int waiting[SORT_CAPACITY];
  int order[SORT_CAPACITY];
};
SortScratch scratch;

// Whether the input pairs at positions p and q are equal bit for bit.
bool same_pair(int p, int q) {
  return std::bit_cast<std::uint32_t>(scratch.key[p - 1]) ==
             std::bit_cast<std::uint32_t>(scratch.key[q - 1]) &&
         std::bit_cast<std::uint32_t>(scratch.carried[p - 1]) ==
             std::bit_cast<std::uint32_t>(scratch.carried[q - 1]);
}

// The order in which the exchange sort leaves a run of m pairs of equal key
// value v, given the input positions of its pairs, position[0] < ... <
// position[m - 1], and smaller[i], the number of keys below v between
// position[i] and the next one (after the last one for i = m - 1).
//
// Keys above v never decide where a pair of the run goes, so only the
// pattern of run pairs and smaller keys counts. When the outer position
// reaches a pair of the run, the exchanges of that step carry it to the first
// smaller key after it, if there is one, and it waits there until the outer
// position reaches it again; no other pair of the run moves meanwhile. The
// pairs so carried form a queue, each holding one of the next smaller keys: a
// smaller key that the outer position reaches passes its pair on to the back
// of the queue. Once no free smaller key lies ahead, nothing moves any more:
// the pairs stand as the positions and the queue then hold them.
void order_equal_values(int m) {
  int ahead = 0;  // smaller keys after the current position
  for (int i = 0; i < m; ++i) ahead += scratch.smaller[i];
  int* const queue = scratch.waiting;
  int waiting = 0;
  int i = 0;
  bool stays = false;    // the run stops at pair i itself, not in its gap
  int queue_in_gap = 0;  // smaller keys of gap i holding queued pairs at the stop
  for (;; ++i) {
    if (ahead == waiting) {
      // No free smaller key ahead of pair i: it stays, and so does the rest.
      stays = true;
      queue_in_gap = scratch.smaller[i];
      break;
    }
    queue[waiting++] = scratch.position[i];  // pair i moves on to a smaller key
    const int free_ahead = ahead - waiting;  // smaller keys ahead holding no queued pair
    const int gap = scratch.smaller[i];
    if (gap <= free_ahead) {
      // Every smaller key of the gap passes its pair on to the back.
      std::rotate(queue, queue + gap % waiting, queue + waiting);
      ahead -= gap;
    } else {
      // Only free_ahead of them do; at the next one the front pair has no
      // free smaller key left, and nothing moves any more.
      std::rotate(queue, queue + free_ahead % waiting, queue + waiting);
      queue_in_gap = gap - free_ahead;
      break;
    }
  }
  // The final order: the pairs that stayed at their positions, and at each
  // smaller key from the stop on, the queue's pairs from its front.
  int out = 0;
  int front = 0;
  if (stays) scratch.order[out++] = scratch.position[i];
  for (int s = 0; s < queue_in_gap; ++s) scratch.order[out++] = queue[front++];
  for (int j = i + 1; j < m; ++j) {
    scratch.order[out++] = scratch.position[j];
    for (int s = 0; s < scratch.smaller[j]; ++s) scratch.order[out++] = queue[front++];
  }
}

// The room a radix pass writes to.
std::uint64_t radix_spare[SORT_CAPACITY];

}  // namespace

void sort_by_rank(std::uint64_t* items, int count) {
  // A stable radix sort, a byte of the rank at a time from the lowest; a byte
  // that all ranks share is skipped.
  int histogram[4][256] = {};
  for (int i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) ++histogram[b][items[i] >> (32 + 8 * b) & 0xff];
  }
  std::uint64_t* from = items;
  std::uint64_t* to = radix_spare;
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

void sort_by_time(float* key, float* carried, int count) {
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
    scratch.by_value[i] = std::uint64_t{value_rank(key[i])} << 32 | static_cast<std::uint32_t>(i + 1);
  }
  sort_by_rank(scratch.by_value, count);

  // 4. Each pair goes to its rank. Among pairs of equal value the order is
  //    the exchanges' own, but it shows only where such pairs differ.
  auto position_at = [](int rank) { return static_cast<int>(scratch.by_value[rank] & 0xffffffffu); };
  auto same_value = [](int rank, int other) {
    return scratch.by_value[rank] >> 32 == scratch.by_value[other] >> 32;
  };
  bool runs_differ = false;
  for (int r = 1; r < count && !runs_differ; ++r) {
    runs_differ = same_value(r, r - 1) && !same_pair(position_at(r), position_at(r - 1));
  }
  if (!runs_differ) {
    for (int r = 0; r < count; ++r) {
      key[r] = scratch.key[position_at(r) - 1];
      carried[r] = scratch.carried[position_at(r) - 1];
    }
    return;
  }

  // 5. Otherwise every run of equal values, from the smallest, in the order
  //    that the exchanges leave it, which depends on where the smaller keys
  //    stand: the first `first` pairs by value, already placed.
  scratch.placed.clear(count);
  for (int first = 0; first < count;) {
    int m = 1;
    while (first + m < count && same_value(first + m, first)) ++m;
    for (int i = 0; i < m; ++i) scratch.position[i] = position_at(first + i);
    const int* order = scratch.position;
    if (m > 1) {
      for (int i = 0; i < m; ++i) {
        const int next = i + 1 < m ? scratch.placed.at_or_before(scratch.position[i + 1]) : first;
        scratch.smaller[i] = next - scratch.placed.at_or_before(scratch.position[i]);
      }
      order_equal_values(m);
      order = scratch.order;
    }
    for (int i = 0; i < m; ++i) {
      key[first + i] = scratch.key[order[i] - 1];
      carried[first + i] = scratch.carried[order[i] - 1];
      scratch.placed.add(scratch.position[i]);
    }
    first += m;
  }
}

}  // namespace kav
