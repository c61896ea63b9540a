// SPDX-License-Identifier: MIT
// The crossings of a series' level sets, for the instruction budget of
// tools/callgrind_worst_case.sh, which allows a series more instructions for
// every crossing beyond two a level. Runs the analysis as kav does and counts,
// level by level, the crossings that the level sweep finds (the rules of
// analysis/level_sets.h, scanned level by level: the same count, at the cost
// of levels times intervals, which a tool may spend).
//
// Usage: kav_crossing_count SERIES
// Prints "points P levels L crossings C" (exit status 0), or the failure's
// message (exit status 1: a series that does not analyse has no crossings).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "engine/engine.h"

namespace {

// The crossings of one level on the grid: one an interval at most, the flat
// end's extra crossing when the right side has none.
std::int64_t crossings_of_level(std::span<const float> y, std::span<const float> s, float level,
                                float minimum_y) {
  const std::size_t last = s.size() - 1;
  std::int64_t count = 0;
  bool right_side = false;
  for (std::size_t j = 0; j < last; ++j) {
    const float a = s[j];
    const float b = s[j + 1];
    bool crossing = false;
    float at = y[j];
    if (a == level && b == level) {
      crossing = true;
      at = static_cast<float>(0.5L * y[j] + 0.5L * y[j + 1]);
    } else if ((a >= level && level > b) || (a <= level && level < b)) {
      crossing = true;
      const long double f = (static_cast<long double>(level) - a) / (static_cast<long double>(b) - a);
      at = static_cast<float>((1 - f) * y[j] + f * y[j + 1]);
    } else if (j + 1 == last && b == level) {
      crossing = true;
      at = y[last];
    }
    if (crossing) {
      ++count;
      // The side test needs no more than a count does: close to the sweep's.
      if (at >= minimum_y) right_side = true;
    }
  }
  if (level == s[last] && !right_side) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs("usage: kav_crossing_count SERIES\n", argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  try {
    kav::PointArray t, x;
    kav::FileIdentity identity;
    const std::int32_t points = kav::engine::read_series_file(argv[1], t, x, identity);
    kav::engine::refuse_point_count(points);
    kav::engine::Workspace workspace;
    kav::engine::Analysis analysis;
    const std::size_t n = static_cast<std::size_t>(points);
    kav::engine::analyse(std::span<const float>(&t(1), n), std::span<const float>(&x(1), n), workspace,
                         analysis);
    const std::span<const float> y = analysis.grid_y();
    const std::span<const float> s = analysis.grid_s();
    const float bound = s.front() < s.back() ? s.front() : s.back();
    std::int64_t crossings = 0;
    std::int64_t levels = 0;
    for (std::size_t j = 1; j + 1 < s.size(); ++j) {
      if (s[j] > bound) continue;
      ++levels;
      crossings += crossings_of_level(y, s, s[j], analysis.minimum());
    }
    std::printf("points %d levels %lld crossings %lld\n", points, static_cast<long long>(levels),
                static_cast<long long>(crossings));
    return 0;
  } catch (const kav::RunFailure& failure) {
    std::printf("failure %d\n", kav::engine::failure_parts(failure).code);
    return 1;
  }
}
