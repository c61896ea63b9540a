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

struct SortScratch {
  // value_rank << 32 | input position.
  std::uint64_t by_value[SORT_CAPACITY];
  // The input pairs, element 1 at [0].
  float key[SORT_CAPACITY];
  float carried[SORT_CAPACITY];
};
SortScratch scratch;

// Whether the input pairs at positions p and q are equal bit for bit.
bool same_pair(int p, int q) {
  return std::bit_cast<std::uint32_t>(scratch.key[p - 1]) ==
             std::bit_cast<std::uint32_t>(scratch.key[q - 1]) &&
         std::bit_cast<std::uint32_t>(scratch.carried[p - 1]) ==
             std::bit_cast<std::uint32_t>(scratch.carried[q - 1]);
}

// The exchange sort itself: for every position I each later position J whose
// key is strictly smaller than the current key(I) is exchanged with it.
void exchange_sort(float* key, float* carried, int count) {
  for (int i = 0; i < count - 1; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (key[i] > key[j]) {
        std::swap(key[i], key[j]);
        std::swap(carried[i], carried[j]);
      }
    }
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
  //    the exchanges' own, but it shows only where such pairs differ (+0 and
  //    -0 are equal values with differing bits).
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

  // 5. Otherwise only the exchanges themselves give the order of the pairs
  //    of equal value.
  exchange_sort(key, carried, count);
}

}  // namespace kav
