// SPDX-License-Identifier: MIT
// Ordering by time: the exchange sort, its tie orders and bit-exact moves.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "series/sort_by_time.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

// Both result vectors are compared over their whole length, so elements past count are listed too
// and must come back as they went in.
struct SortCase {
  const char* edge;
  std::vector<float> key;
  std::vector<float> carried;
  int count;
  std::vector<float> sorted_key;
  std::vector<float> sorted_carried;
};

// Carried labels a, b, c, d, e.
constexpr float a = 10.0f, b = 20.0f, c = 30.0f, d = 40.0f, e = 50.0f;

// The expected carried orders are not those of a stable sort. For (2, 2, 1) a stable sort would
// give c, a, b; here the labels end as c, b, a, as when the last pair changes places with the
// first. A replacement algorithm would have to reproduce these orders.
TEST(SortByTime, TieOrdersAndLimits) {
  const SortCase cases[] = {
      {"count 0", {3, 1}, {a, b}, 0, {3, 1}, {a, b}},
      {"count 1 leaves the rest alone", {3, 1}, {a, b}, 1, {3, 1}, {a, b}},
      {"ascending: no exchange", {1, 2, 3}, {a, b, c}, 3, {1, 2, 3}, {a, b, c}},
      {"all equal: carried order kept", {7, 7, 7}, {a, b, c}, 3, {7, 7, 7}, {a, b, c}},
      {"smaller key passes a tie: (2,2,1)", {2, 2, 1}, {a, b, c}, 3, {1, 2, 2}, {c, b, a}},
      {"two ties: (3,1,2,1)", {3, 1, 2, 1}, {a, b, c, d}, 4, {1, 1, 2, 3}, {b, d, c, a}},
      {"a tie carried past three smaller keys: (2,2,1,1,1)",
       {2, 2, 1, 1, 1},
       {a, b, c, d, e},
       5,
       {1, 1, 1, 2, 2},
       {c, d, e, b, a}},
      {"a tie split by a smaller key: (2,2,1,2,1)",
       {2, 2, 1, 2, 1},
       {a, b, c, d, e},
       5,
       {1, 1, 2, 2, 2},
       {c, e, a, d, b}},
      {"+0 before -0 stays", {0.0f, -0.0f}, {a, b}, 2, {0.0f, -0.0f}, {a, b}},
      {"-0 before +0 stays", {-0.0f, 0.0f}, {a, b}, 2, {-0.0f, 0.0f}, {a, b}},
      {"count bounds the sort", {3, 2, 1}, {a, b, c}, 2, {2, 3, 1}, {b, a, c}},
  };
  for (const SortCase& test : cases) {
    // The sort works in place, so it gets copies and leaves the row intact.
    std::vector<float> key = test.key;
    std::vector<float> carried = test.carried;
    sort_by_time(key.data(), carried.data(), test.count, scratch().sort);
    // Compared as bit patterns: with float equality +0 and -0 would match, and the two signed-zero
    // rows could not tell a swap from none.
    EXPECT_EQ(bits_of(key), bits_of(test.sorted_key)) << test.edge;
    EXPECT_EQ(bits_of(carried), bits_of(test.sorted_carried)) << test.edge;
  }
}

TEST(SortByTime, MovesValuesBitForBit) {
  // Negative zero, the smallest subnormal and a not-a-number with a payload
  // are carried unchanged; the keys include -0 and a subnormal.
  const float subnormal = std::bit_cast<float>(0x00000001u);
  const float payload_nan = std::bit_cast<float>(0x7FC12345u);
  std::vector<float> key = {5.0f, subnormal, -0.0f, -1.0f};
  std::vector<float> carried = {-0.0f, subnormal, payload_nan, 1.0f};
  sort_by_time(key.data(), carried.data(), 4, scratch().sort);
  // The subnormal is greater than -0, so it must come after it; a comparison that flushed
  // subnormals to zero would see a tie here.
  EXPECT_EQ(bits_of(key), bits_of({-1.0f, -0.0f, subnormal, 5.0f}));
  EXPECT_EQ(bits_of(carried), bits_of({1.0f, payload_nan, subnormal, -0.0f}));
}

TEST(SortByTime, RestoredCapacityInFixedArrays) {
  // The full restored signal: 1,020 distinct keys in scrambled order end
  // ascending, each carried value still beside its key.
  static RestoredArray key;
  static RestoredArray carried;
  constexpr int count = RESTORED_CAPACITY - 4;
  for (int i = 1; i <= count; ++i) {
    // 1021 is prime, so the products leave distinct non-zero remainders: i = 1, 2, 3 give 389,
    // 778, 146.
    const int scrambled = (i * 389) % 1021;  // a permutation of 1..1020
    key(i) = static_cast<float>(scrambled);
    carried(i) = -static_cast<float>(scrambled);
  }
  // A guard just past count, smaller than every sorted key: a sort that ran one element too far
  // would move it to the front.
  key(count + 1) = -1.0f;
  sort_by_time(key, carried, count, scratch().sort);
  for (int i = 1; i <= count; ++i) {
    ASSERT_EQ(key(i), static_cast<float>(i));
    ASSERT_EQ(carried(i), -static_cast<float>(i));
  }
  EXPECT_EQ(key(count + 1), -1.0f);
}

TEST(SortByTime, NotANumberKeyIsIndefinite) {
  std::vector<float> key = {1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
  std::vector<float> carried = {a, b, c};
  // Only the fault is checked, not the order in which the arrays are left.
  EXPECT_EQ(fault_of([&] { sort_by_time(key.data(), carried.data(), 3, scratch().sort); }), FAULT_INDEFINITE);
}

}  // namespace
}  // namespace kav
