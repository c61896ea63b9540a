// SPDX-License-Identifier: MIT
// Detection and the window rule on synthetic records: noise from a fixed
// generator, dips of known place and depth.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dips/dip_detection.h"
#include "dips/dip_windows.h"

namespace kav::dips {
namespace {

struct Synthetic {
  std::vector<double> t;
  std::vector<float> x;
};

// n points at unit steps of noise sigma 1 (lag-one correlation phi), a
// baseline drifting by `drift` over the record, and box-shaped dips of
// `width` points and `depth` starting at each of `starts`.
Synthetic record(std::size_t n, const std::vector<std::size_t>& starts, std::size_t width, double depth,
                 double phi = 0.0, double drift = 0.0, unsigned seed = 1) {
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal;
  Synthetic s;
  double red = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    red = phi * red + std::sqrt(1.0 - phi * phi) * normal(generator);
    double value = red + drift * static_cast<double>(i) / static_cast<double>(n);
    for (const std::size_t start : starts) {
      if (i >= start && i < start + width) value -= depth;
    }
    s.t.push_back(static_cast<double>(i));
    s.x.push_back(static_cast<float>(value));
  }
  return s;
}

std::vector<std::size_t> every(std::size_t first, std::size_t step, std::size_t count) {
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < count; ++k) starts.push_back(first + k * step);
  return starts;
}

// Each dip found once, its bottom inside the box, nothing else found.
void expect_found(const Detection& detection, const std::vector<std::size_t>& starts, std::size_t width) {
  ASSERT_EQ(detection.dips.size(), starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    EXPECT_GE(detection.dips[k].bottom, starts[k]) << k;
    EXPECT_LT(detection.dips[k].bottom, starts[k] + width) << k;
    EXPECT_EQ(detection.dips[k].cut, Cut::none) << k;
  }
}

TEST(DipDetection, FindsEveryDipOnWhiteRedAndDriftingNoise) {
  const std::vector<std::size_t> starts = every(150, 250, 38);
  struct Case {
    const char* name;
    double phi, drift;
  };
  for (const Case& c :
       {Case{"white", 0.0, 0.0}, Case{"red 0.9", 0.9, 0.0}, Case{"drift 30 sigma", 0.0, 30.0}}) {
    SCOPED_TRACE(c.name);
    const Synthetic s = record(10000, starts, 30, 10.0, c.phi, c.drift);
    const Detection detection = detect_dips(s.t, s.x, {});
    expect_found(detection, starts, 30);
    EXPECT_NEAR(detection.sigma, 1.0, 0.15);
    // The smoothed bottom: the depth plus what the noise adds there (the
    // lowest of some thirty five-point means: about one sigma).
    for (const FoundDip& dip : detection.dips) EXPECT_NEAR(dip.depth, 10.0, c.phi > 0.0 ? 3.0 : 2.0);
  }
}

TEST(DipDetection, NoiseAloneHoldsNoDip) {
  for (const double phi : {0.0, 0.5, 0.9}) {
    const Synthetic s = record(20000, {}, 0, 0.0, phi, 0.0, 7);
    EXPECT_TRUE(detect_dips(s.t, s.x, {}).dips.empty()) << phi;
  }
}

TEST(DipDetection, TheMinimumDepthIsTheThreshold) {
  // Depth 3 sigma: found at --min-depth 2, not at the default 5.
  const std::vector<std::size_t> starts = every(200, 400, 10);
  const Synthetic s = record(4200, starts, 60, 3.0, 0.0, 0.0, 3);
  EXPECT_TRUE(detect_dips(s.t, s.x, {}).dips.empty());
  expect_found(detect_dips(s.t, s.x, {2.0, 0}), starts, 60);
}

TEST(DipDetection, FlanksCutByAGapOrTheEndsAreSaid) {
  // Dips at the very start, just after a gap, just before it, and at the end.
  Synthetic s = record(3000, {0, 1501, 1470, 2985, 700}, 30, 12.0);
  // The gap: rows from 1500 on shifted 100 steps later.
  for (std::size_t i = 1500; i < s.t.size(); ++i) s.t[i] += 100.0;
  const Detection detection = detect_dips(s.t, s.x, {});
  ASSERT_EQ(detection.segments.size(), 2u);
  EXPECT_EQ(detection.segments[0].last, 1499u);
  ASSERT_EQ(detection.dips.size(), 5u);
  EXPECT_EQ(detection.dips[0].cut, Cut::record_start);
  EXPECT_EQ(detection.dips[1].cut, Cut::none);
  EXPECT_EQ(detection.dips[2].cut, Cut::gap_after);
  EXPECT_EQ(detection.dips[3].cut, Cut::gap_before);
  EXPECT_EQ(detection.dips[4].cut, Cut::record_end);
  for (const FoundDip& dip : detection.dips) {
    const WindowRows window = dip_window_rows(s.t, dip, segment_of(detection.segments, dip.bottom));
    EXPECT_EQ(window.refused, dip.cut != Cut::none);
  }
}

TEST(DipDetection, FeetLieWhereTheDipLeavesTheBaseline) {
  // A noiseless V, 40 points wide, on a flat baseline with a little noise.
  Synthetic s = record(2000, {}, 0, 0.0, 0.0, 0.0, 5);
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    const double distance = std::fabs(static_cast<double>(i) - 1000.0);
    const double noise = 0.05 * static_cast<double>(s.x[i]);
    s.x[i] = static_cast<float>(distance < 20.0 ? noise - 20.0 * (1.0 - distance / 20.0) : noise);
  }
  const Detection detection = detect_dips(s.t, s.x, {});
  ASSERT_EQ(detection.dips.size(), 1u);
  // Back to a tenth of the depth: 18 points either side of the bottom, give or
  // take the smoothing's two.
  EXPECT_NEAR(static_cast<double>(detection.dips[0].foot_begin), 982.0, 2.5);
  EXPECT_NEAR(static_cast<double>(detection.dips[0].foot_end), 1018.0, 2.5);
}

TEST(DipWindows, TheMarginAndTheFloorOfThirtyTwo) {
  std::vector<double> t(400);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
  const Segment segment{0, 399};
  struct Case {
    std::size_t foot_begin, foot_end, first, last;
  };
  // Feet 100 and 120: 98..122 (25 points), widened alternately from before to 32.
  // Feet 100 and 200: 90..210. Feet 2 and 12 near the start: widened after only.
  for (const Case& c : {Case{100, 120, 94, 125}, Case{100, 200, 90, 210}, Case{2, 12, 0, 31}}) {
    FoundDip dip;
    dip.foot_begin = c.foot_begin;
    dip.foot_end = c.foot_end;
    const WindowRows window = dip_window_rows(t, dip, segment);
    EXPECT_FALSE(window.refused);
    EXPECT_EQ(window.first, c.first) << c.foot_begin << " " << c.foot_end;
    EXPECT_EQ(window.last, c.last) << c.foot_begin << " " << c.foot_end;
    EXPECT_EQ(window.every, 1u);
  }
}

TEST(DipWindows, AWideDipIsThinnedToAtMost512) {
  std::vector<double> t(5000);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
  FoundDip dip;
  dip.foot_begin = 1000;
  dip.foot_end = 2000;  // 1201 points with the margin
  const WindowRows window = dip_window_rows(t, dip, {0, 4999});
  EXPECT_EQ(window.first, 900u);
  EXPECT_EQ(window.last, 2100u);
  EXPECT_EQ(window.every, 3u);
  EXPECT_LE(window.points(), 512u);
  EXPECT_GT((window.last - window.first) / (window.every - 1) + 1, 512u);
}

TEST(DipWindows, TheMarginStopsAtAGap) {
  std::vector<double> t(300);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i) + (i >= 150 ? 50.0 : 0.0);
  FoundDip dip;
  dip.foot_begin = 152;
  dip.foot_end = 200;
  const WindowRows window = dip_window_rows(t, dip, {150, 299});
  EXPECT_EQ(window.first, 150u);
  EXPECT_EQ(window.last, 204u);
}

}  // namespace
}  // namespace kav::dips
