// SPDX-License-Identifier: MIT
// What a result is worth (kav/assessment.h): trimming a series to its dip,
// the residual moving-block bootstrap, the warnings and the failure hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assessment/assessment.h"
#include "assessment/bootstrap_parts.h"
#include "assessment/random_stream.h"
#include "engine/engine.h"
#include "kav/assessment.h"
#include "kav/kav.h"

namespace kav {
namespace {

struct Series {
  std::vector<float> t;
  std::vector<float> x;
};

// A Gaussian dip of depth 1 below a baseline of 1, half width at half depth
// `width`, at t = 0, 1, ..., n - 1, with white or AR(1) noise of `sigma`.
Series gaussian_dip(int n, double centre, double width, double sigma, unsigned seed,
                    double correlation = 0.0) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  Series series;
  double noise = sigma * normal(engine);
  for (int i = 0; i < n; ++i) {
    const double u = (i - centre) / width;
    series.t.push_back(static_cast<float>(i));
    series.x.push_back(static_cast<float>(1.0 - std::exp(-std::log(2.0) * u * u) + noise));
    noise = correlation * noise + sigma * std::sqrt(1.0 - correlation * correlation) * normal(engine);
  }
  return series;
}

std::vector<std::string> codes(const Warnings& warnings) {
  std::vector<std::string> result;
  for (const Warning& warning : warnings.items()) result.emplace_back(warning.code);
  return result;
}

// ---------------------------------------------------------------------------
// Trimming.

// A box dip: baseline 1 at t = 0..14 and 45..59, bottom 0 at t = 15..44. The
// running median keeps a box's edges where they are, so the crossings are
// the last baseline sample before the bottom (14) and the first after it
// (45): 32 pairs, as many as trimming keeps at least.
Series box_dip(int n = 60, int bottom_begin = 15, int bottom_end = 45) {
  Series series;
  for (int i = 0; i < n; ++i) {
    series.t.push_back(static_cast<float>(i));
    series.x.push_back(i >= bottom_begin && i < bottom_end ? 0.0f : 1.0f);
  }
  return series;
}

TEST(TrimToDip, BoxDipIsCutAtItsCrossingsAndWidenedByTheMargin) {
  const Series box = box_dip();
  struct Case {
    float margin;
    float begin, end;
    std::size_t kept;
  };
  // The dip runs from 14 to 45 (width 31); the margin widens it by 31 x
  // margin on each side, within the series.
  for (const Case& c :
       {Case{0.0f, 14.0f, 45.0f, 32}, Case{0.25f, 6.25f, 52.75f, 46}, Case{2.0f, 0.0f, 59.0f, 60}}) {
    const DipWindow window = find_dip_window(box.t, box.x, c.margin);
    EXPECT_TRUE(window.found) << c.margin;
    EXPECT_FALSE(window.widened) << c.margin;
    EXPECT_EQ(window.dip_begin, 14.0f);
    EXPECT_EQ(window.dip_end, 45.0f);
    EXPECT_EQ(window.begin, c.begin) << c.margin;
    EXPECT_EQ(window.end, c.end) << c.margin;
    EXPECT_EQ(window.kept, c.kept) << c.margin;
    EXPECT_EQ(window.baseline, 1.0f);
    EXPECT_EQ(window.bottom, 0.0f);
  }
}

TEST(TrimToDip, LevelLiesATenthOfTheDepthBelowTheBaselineAndIsInTheDip) {
  // A trapezoid, baseline 1 and bottom 0 (t = 8..12), its flanks falling by
  // 0.1 a step: a running median keeps such a shape as it is, so the level
  // 0.9 lies exactly on the samples at t = -1 and 21, which count as at or
  // above it.
  Series trapezoid;
  for (int i = -6; i <= 26; ++i) {
    trapezoid.t.push_back(static_cast<float>(i));
    trapezoid.x.push_back(std::clamp(static_cast<float>(std::abs(i - 10) - 2) / 10.0f, 0.0f, 1.0f));
  }
  const DipWindow window = find_dip_window(trapezoid.t, trapezoid.x, 0.0f);
  ASSERT_TRUE(window.found);
  EXPECT_EQ(window.bottom, 0.0f);
  EXPECT_EQ(window.dip_begin, -1.0f);
  EXPECT_EQ(window.dip_end, 21.0f);
}

TEST(TrimToDip, OneLowSampleOnTheBaselineNeitherStartsNorEndsTheDip) {
  Series box = box_dip();
  box.x[4] = -5.0f;  // far below the bottom, on the baseline
  box.x[25] = 3.0f;  // far above the baseline, in the dip
  const DipWindow window = find_dip_window(box.t, box.x, 0.0f);
  ASSERT_TRUE(window.found);
  EXPECT_EQ(window.dip_begin, 14.0f);
  EXPECT_EQ(window.dip_end, 45.0f);
}

// A window of fewer than TRIM_POINTS_MIN pairs grows a pair at a time on
// alternate sides, the start first, on one side once the other end is
// reached; a series of fewer pairs is kept whole. Each says it was widened.
TEST(TrimToDip, KeepsAtLeastThirtyTwoPairs) {
  struct Case {
    const char* what;
    Series series;
    float begin, end;
    std::size_t kept;
    bool widened;
  };
  const std::vector<Case> cases = {
      // Crossings 24 and 30 (7 pairs): 13 more before, 12 after.
      {"narrow dip in the middle", box_dip(60, 25, 30), 11.0f, 42.0f, 32, true},
      // Crossings 1 and 7: one more before, then the other 24 after.
      {"narrow dip at the start", box_dip(60, 3, 7), 0.0f, 31.0f, 32, true},
      // Crossings 52 and 58: one more after, then the others before.
      {"narrow dip at the end", box_dip(60, 53, 57), 28.0f, 59.0f, 32, true},
      {"a series of 20", box_dip(20, 8, 12), 0.0f, 19.0f, 20, true},
      {"exactly 32 in the dip", box_dip(60, 15, 45), 14.0f, 45.0f, 32, false},
  };
  for (const Case& c : cases) {
    const DipWindow window = find_dip_window(c.series.t, c.series.x, 0.0f);
    ASSERT_TRUE(window.found) << c.what;
    EXPECT_EQ(window.begin, c.begin) << c.what;
    EXPECT_EQ(window.end, c.end) << c.what;
    EXPECT_EQ(window.kept, c.kept) << c.what;
    EXPECT_EQ(window.widened, c.widened) << c.what;
    std::vector<float> kept_t(c.series.t.size()), kept_x(c.series.t.size());
    EXPECT_EQ(trim_to_dip(c.series.t, c.series.x, kept_t, kept_x, 0.0f), c.kept) << c.what;
  }
  // Equal times at the window's edge come in together: 33 pairs kept.
  Series ties = box_dip(60, 25, 30);
  ties.t[10] = 11.0f;
  const DipWindow window = find_dip_window(ties.t, ties.x, 0.0f);
  EXPECT_EQ(window.begin, 11.0f);
  EXPECT_EQ(window.kept, 33u);
}

TEST(TrimToDip, OrderOfThePairsChangesNothingButTheOrderKept) {
  const Series box = box_dip();
  std::vector<std::size_t> order(box.t.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  Series shuffled;
  for (std::size_t i : order) {
    shuffled.t.push_back(box.t[i]);
    shuffled.x.push_back(box.x[i]);
  }
  std::vector<float> kept_t(60), kept_x(60);
  const std::size_t kept = trim_to_dip(shuffled.t, shuffled.x, kept_t, kept_x, 0.0f);
  ASSERT_EQ(kept, 32u);
  std::size_t k = 0;
  for (std::size_t i = 0; i < shuffled.t.size(); ++i) {
    if (shuffled.t[i] >= 14.0f && shuffled.t[i] <= 45.0f) {
      EXPECT_EQ(kept_t[k], shuffled.t[i]);
      EXPECT_EQ(kept_x[k], shuffled.x[i]);
      ++k;
    }
  }
}

// A baseline on an exact line (dyadic slope and level) beside a box dip:
// the fit gives that line exactly, the baseline becomes 0 and the dip keeps
// its depth below it; in place the same. Where no line can be fitted, x
// comes back as it was, and the counts say why.
TEST(Detrend, FitsTheLineBesideTheDipAndSubtractsIt) {
  Series tilted = box_dip(60, 25, 35);  // crossings 24 and 35, widened by 1.1 each side
  for (std::size_t i = 0; i < tilted.x.size(); ++i) tilted.x[i] += 0.125f + tilted.t[i] / 64.0f;
  std::vector<float> detrended(60);
  const BaselineLine line = detrend(tilted.t, tilted.x, detrended);
  ASSERT_TRUE(line.fitted);
  EXPECT_EQ(line.before, 23u);  // t = 0..22 (t < 22.9)
  EXPECT_EQ(line.after, 23u);   // t = 37..59 (t > 36.1)
  EXPECT_EQ(line.slope, 1.0f / 64.0f);
  EXPECT_EQ(line.centre, 29.5f);
  EXPECT_EQ(line.level, 1.125f + 29.5f / 64.0f);
  for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(detrended[i], i >= 25 && i < 35 ? -1.0f : 0.0f) << i;
  std::vector<float> in_place = tilted.x;
  detrend(tilted.t, in_place, in_place);
  EXPECT_EQ(in_place, detrended);

  struct Case {
    const char* what;
    Series series;
    std::size_t before, after;
  };
  const std::vector<Case> unfitted = {
      {"no dip", {{0, 1, 2, 3, 4, 5}, {2, 2, 2, 2, 2, 2}}, 0, 0},
      // Crossings 3 and 30, widened by 2.7: only t = 0 lies before.
      {"one pair before the dip", box_dip(60, 4, 30), 1, 27},
  };
  for (const Case& c : unfitted) {
    std::vector<float> out(c.series.x.size(), -7.0f);
    const BaselineLine none = detrend(c.series.t, c.series.x, out);
    EXPECT_FALSE(none.fitted) << c.what;
    EXPECT_EQ(none.before, c.before) << c.what;
    EXPECT_EQ(none.after, c.after) << c.what;
    EXPECT_EQ(out, c.series.x) << c.what;
  }
  std::vector<float> short_out(5);
  EXPECT_THROW(detrend(tilted.t, tilted.x, short_out), std::invalid_argument);
}

TEST(TrimToDip, SeriesWithoutADipComesBackWhole) {
  struct Case {
    const char* what;
    std::vector<float> t, x;
  };
  const std::vector<Case> cases = {
      {"flat", {0, 1, 2, 3, 4, 5}, {2, 2, 2, 2, 2, 2}},
      {"a peak", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 1, 5, 1, 0, 0, 0}},
      {"two pairs", {0, 1}, {1, 0}},
      {"no pairs", {}, {}},
  };
  for (const Case& c : cases) {
    const DipWindow window = find_dip_window(c.t, c.x);
    EXPECT_FALSE(window.found) << c.what;
    EXPECT_EQ(window.kept, c.t.size()) << c.what;
    std::vector<float> kept_t(c.t.size()), kept_x(c.t.size());
    EXPECT_EQ(trim_to_dip(c.t, c.x, kept_t, kept_x), c.t.size()) << c.what;
    EXPECT_EQ(kept_x, c.x) << c.what;
  }
}

TEST(TrimToDip, LongSeriesBeyondTheCapacityIsTrimmedToOneThatFits) {
  const Series long_dip = gaussian_dip(5000, 2500.3, 40.0, 0.01, 3);
  const DipWindow window = find_dip_window(long_dip.t, long_dip.x);
  ASSERT_TRUE(window.found);
  EXPECT_LE(window.kept, static_cast<std::size_t>(SERIES_CAPACITY));
  EXPECT_LT(window.begin, 2500.0f);
  EXPECT_GT(window.end, 2500.0f);
}

// Values and margins at the ends of the float range: every bound is held
// within the range (the sanitizers see an out-of-range conversion).
TEST(TrimToDip, ExtremeValuesAndMarginsStayInRange) {
  const Series box = box_dip();
  const DipWindow wide = find_dip_window(box.t, box.x, 3.0e38f);
  EXPECT_TRUE(wide.found);
  EXPECT_EQ(wide.kept, box.t.size());
  const std::vector<float> t{-3.0e38f, 0.0f, 1.0f, 2.0f, 3.0e38f}, x{3.0e38f, 1.0f, -3.0e38f, 1.0f, 3.0e38f};
  const DipWindow extreme = find_dip_window(t, x, 1.0f);
  EXPECT_GE(extreme.kept, 3u);
}

TEST(TrimToDip, BadArgumentsAreRefused) {
  const std::vector<float> t{0, 1, 2}, x{1, 0, 1}, short_x{1, 0};
  const std::vector<float> not_finite{1, NAN, 1};
  EXPECT_THROW(find_dip_window(t, short_x), std::invalid_argument);
  EXPECT_THROW(find_dip_window(t, not_finite), std::invalid_argument);
  EXPECT_THROW(find_dip_window(t, x, -0.5f), std::invalid_argument);
  EXPECT_THROW(find_dip_window(t, x, INFINITY), std::invalid_argument);
  std::vector<float> room(2);
  EXPECT_THROW(trim_to_dip(t, x, room, room), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// The bootstrap.

// The baseline of the window: the lower of the lower medians of the first and
// the last max(3, n / 16) values of the running median, computed here by
// sorting every window. The left end is a ramp, so that the median of its
// first 16 smoothed values differs from that of its first 32 or 8.
TEST(TrimToDip, BaselineIsTheLowerEndsMedianOverOneSixteenth) {
  Series ramp;
  const int n = 256;
  for (int i = 0; i < n; ++i) {
    ramp.t.push_back(static_cast<float>(i));
    const float dip = (i >= 110 && i < 150) ? 1.5f : 0.0f;
    ramp.x.push_back((i < 60 ? 2.0f + 0.01f * static_cast<float>(i) : 3.0f) - dip);
  }
  const std::size_t half = 8;  // floor(sqrt(256) / 2)
  std::vector<float> smooth(n);
  for (int i = 0; i < n; ++i) {
    std::vector<float> around(ramp.x.begin() + std::max(0, i - static_cast<int>(half)),
                              ramp.x.begin() + std::min(n, i + static_cast<int>(half) + 1));
    std::sort(around.begin(), around.end());
    smooth[static_cast<std::size_t>(i)] = around[(around.size() - 1) / 2];
  }
  std::vector<float> first(smooth.begin(), smooth.begin() + n / 16);
  std::sort(first.begin(), first.end());
  const DipWindow window = find_dip_window(ramp.t, ramp.x, 0.0f);
  ASSERT_TRUE(window.found);
  EXPECT_EQ(window.baseline, first[(first.size() - 1) / 2]);
  EXPECT_EQ(window.baseline, 2.07f);  // the smoothed ramp at index 7
  EXPECT_EQ(window.bottom, 1.5f);
}

// The stages of the bootstrap against computations by hand.
TEST(BootstrapParts, SmoothingShareOfTheNoiseByHand) {
  // One pass leaves g = (-1/3, 2/3, -1/3): a variance of
  // 6/9 - 8 phi / 9 + 2 phi^2 / 9 of an AR(1) noise; two passes leave
  // g = (-1, -2, 6, -2, -1) / 9, 46/81 of a white noise.
  struct Case {
    int passes;
    double phi, ratio;
  };
  for (const Case& c : {Case{1, 0.0, 2.0 / 3.0}, Case{1, 0.5, 5.0 / 18.0},
                        Case{1, -0.5, 2.0 / 3.0 + 4.0 / 9.0 + 1.0 / 18.0}, Case{2, 0.0, 46.0 / 81.0}}) {
    EXPECT_NEAR(assessment::residual_variance_ratio(c.passes, c.phi), c.ratio, 1e-12)
        << c.passes << " " << c.phi;
  }
  struct Length {
    double phi;
    std::size_t n;
    int block;
  };
  // (sqrt(6) phi / (1 - phi^2))^(2/3) n^(1/3): phi 0.5, n 512 gives
  // (1.633)^(2/3) x 8 = 11.1; phi 0.98 at n 40 is cut to n / 4.
  for (const Length& c : {Length{0.0, 512, 1}, Length{-0.4, 512, 1}, Length{0.5, 512, 11},
                          Length{0.98, 40, 10}, Length{0.9, 3, 1}}) {
    EXPECT_EQ(assessment::block_length(c.phi, c.n), c.block) << c.phi << " " << c.n;
  }
}

// Over many replicates every block start 0..n - block is drawn equally often,
// each block is laid whole from its start, and the last one cut at n.
TEST(BootstrapParts, EveryBlockStartIsDrawnEquallyOften) {
  constexpr std::size_t n = 10;
  constexpr std::size_t block = 3;
  std::vector<float> model(n, 100.0f);
  std::vector<float> residuals(n);
  std::iota(residuals.begin(), residuals.end(), 0.0f);
  std::vector<float> out(n);
  std::vector<int> drawn(n, 0);
  constexpr int replicates = 20000;
  for (int k = 0; k < replicates; ++k) {
    RandomStream random(3, static_cast<std::uint64_t>(k));
    ASSERT_TRUE(assessment::draw_blocks(model, residuals, block, random, out));
    for (std::size_t i = 0; i < n; i += block) {
      const auto start = static_cast<std::size_t>(out[i] - 100.0f);
      ASSERT_LE(start + block, n);
      ++drawn[start];
      for (std::size_t j = 1; j < block && i + j < n; ++j)
        ASSERT_EQ(out[i + j], 100.0f + static_cast<float>(start + j));
    }
  }
  // 4 blocks a replicate over 8 starts: 10000 draws each, a standard
  // deviation of about 94.
  for (std::size_t start = 0; start < n; ++start) {
    if (start + block <= n) {
      EXPECT_NEAR(drawn[start], replicates * 4 / 8, 500) << start;
    } else {
      EXPECT_EQ(drawn[start], 0) << start;
    }
  }
}

// The systematic term: what the series' own To - To(.5) shows beyond four
// times the replicates' variance of it.
TEST(BootstrapParts, SystematicTermCountsOnlyTheGapBeyondItsNoise) {
  EXPECT_EQ(assessment::systematic_variance(3.0L, 1.0L), 5.0L);
  EXPECT_EQ(assessment::systematic_variance(-3.0L, 1.0L), 5.0L);
  EXPECT_EQ(assessment::systematic_variance(1.5L, 1.0L), 0.0L);
  EXPECT_EQ(assessment::systematic_variance(0.0L, 0.0L), 0.0L);
}

TEST(Bootstrap, SameSeedSameBitsOtherSeedOtherDraws) {
  const Series dip = gaussian_dip(64, 31.7, 8.0, 0.02, 11);
  Workspace workspace;
  const BootstrapResult first = bootstrap(dip.t, dip.x, {100, 5}, workspace);
  const BootstrapResult again = bootstrap(dip.t, dip.x, {100, 5}, workspace);
  const BootstrapResult other = bootstrap(dip.t, dip.x, {100, 6}, workspace);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(first.sigma_opt), std::bit_cast<std::uint32_t>(again.sigma_opt));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(first.sigma_sym), std::bit_cast<std::uint32_t>(again.sigma_sym));
  EXPECT_NE(first.sigma_opt, other.sigma_opt);
  EXPECT_EQ(first.succeeded, 100);
  EXPECT_EQ(first.replicates, 100);
}

TEST(Bootstrap, ThreadsWithWorkspacesOfTheirOwnGiveTheSerialBits) {
  const Series dip = gaussian_dip(128, 60.2, 12.0, 0.05, 12);
  Workspace workspace;
  const BootstrapResult serial = bootstrap(dip.t, dip.x, {60, 9}, workspace);
  std::vector<BootstrapResult> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&dip, &result] {
      Workspace own;
      result = bootstrap(dip.t, dip.x, {60, 9}, own);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result.sigma_opt), std::bit_cast<std::uint32_t>(serial.sigma_opt));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result.sigma_sym), std::bit_cast<std::uint32_t>(serial.sigma_sym));
  }
}

TEST(Bootstrap, StoppedEarlyGivesWhatTheReplicatesItTriedGive) {
  // The stop request is asked before replicates 0, 64, 128, ... and granted
  // at its third asking: 128 replicates tried, the bits of a bootstrap of 128.
  class ThirdAsking final : public StopRequest {
   public:
    bool requested() override { return ++askings == 3; }
    int askings = 0;
  };
  const Series dip = gaussian_dip(64, 31.7, 8.0, 0.02, 11);
  engine::Workspace workspace;
  ThirdAsking stop;
  const BootstrapResult stopped = engine::bootstrap(dip.t, dip.x, {1000, 5}, workspace, &stop);
  const BootstrapResult whole =
      engine::bootstrap(dip.t, dip.x, {2 * assessment::STOP_CHECK_REPLICATES, 5}, workspace);
  EXPECT_EQ(stop.askings, 3);
  EXPECT_EQ(stopped.replicates, 2 * assessment::STOP_CHECK_REPLICATES);
  EXPECT_EQ(stopped.succeeded, whole.succeeded);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stopped.sigma_opt), std::bit_cast<std::uint32_t>(whole.sigma_opt));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stopped.sigma_sym), std::bit_cast<std::uint32_t>(whole.sigma_sym));
}

// Against an independent figure: the spread of To over fresh noise on the
// same dip. The bootstrap of one series must land within a factor 2 of it,
// on white noise (blocks of one sample) and on red noise (longer blocks); a
// bootstrap that forgot the smoothing's share of the noise, or resampled red
// residuals one by one, falls short.
TEST(Bootstrap, SigmaMatchesTheSpreadOverFreshNoise) {
  struct Case {
    double correlation;
    bool long_blocks;
  };
  Workspace workspace;
  Analysis analysis;
  for (const Case& c : {Case{0.0, false}, Case{0.8, true}}) {
    double sum = 0.0, squares = 0.0;
    const int runs = 300;
    for (int run = 0; run < runs; ++run) {
      const Series dip =
          gaussian_dip(128, 63.4, 20.0, 0.1, 1000u + static_cast<unsigned>(run), c.correlation);
      analyse(dip.t, dip.x, workspace, analysis);
      const double to = analysis.optimal().extremum;
      sum += to;
      squares += to * to;
    }
    const double spread = std::sqrt((squares - sum * sum / runs) / (runs - 1));
    std::vector<double> sigmas;
    std::vector<int> blocks;
    for (unsigned series = 0; series < 9; ++series) {
      const Series dip = gaussian_dip(128, 63.4, 20.0, 0.1, 50u + series, c.correlation);
      const BootstrapResult result = bootstrap(dip.t, dip.x, {100, series}, workspace);
      sigmas.push_back(result.sigma_opt);
      blocks.push_back(result.block_length);
    }
    std::nth_element(sigmas.begin(), sigmas.begin() + 4, sigmas.end());
    EXPECT_GT(sigmas[4], spread / 2) << c.correlation << ": spread " << spread;
    EXPECT_LT(sigmas[4], spread * 2) << c.correlation << ": spread " << spread;
    std::nth_element(blocks.begin(), blocks.begin() + 4, blocks.end());
    EXPECT_EQ(blocks[4] >= 5, c.long_blocks) << c.correlation << ": median block " << blocks[4];
  }
}

// Where the smoothing misses much of a sharp dip, its residuals are mostly
// that miss and hardly shrink with the noise; the noise measured on the
// values' high-order differences does. A bootstrap that took its scale from
// the residuals alone gives about the same sigma at both noises.
TEST(Bootstrap, SigmaFollowsTheNoiseWhereTheModelMissesTheDip) {
  const auto v_dip = [](double sigma, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal(0.0, sigma);
    Series series;
    for (int i = 0; i < 64; ++i) {
      series.t.push_back(static_cast<float>(i));
      series.x.push_back(static_cast<float>(std::min(1.0, std::fabs(i - 31.6) / 12.0) + normal(engine)));
    }
    return series;
  };
  Workspace workspace;
  std::vector<double> ratios;
  for (unsigned series = 0; series < 9; ++series) {
    const Series quiet = v_dip(1e-5, 70u + series), noisy = v_dip(1e-3, 70u + series);
    const BootstrapResult low = bootstrap(quiet.t, quiet.x, {100, series}, workspace);
    const BootstrapResult high = bootstrap(noisy.t, noisy.x, {100, series}, workspace);
    ratios.push_back(low.sigma_opt / high.sigma_opt);
  }
  std::nth_element(ratios.begin(), ratios.begin() + 4, ratios.end());
  EXPECT_LT(ratios[4], 0.7) << ratios[4];
}

TEST(Bootstrap, ValuesNearTheFloatRangeEndInAFailureOrAResult) {
  Workspace workspace;
  const std::vector<float> t{0, 1, 2, 3, 4, 5, 6, 7},
      x{3.0e38f, -3.0e38f, 2.0e38f, -3.3e38f, 1.0f, 3.3e38f, -1.0f, 3.3e38f};
  try {
    const BootstrapResult result = bootstrap(t, x, {20, 1}, workspace);
    EXPECT_TRUE(std::isfinite(result.sigma_opt));
  } catch (const Error&) {
    SUCCEED();  // an arithmetic fault of the series' own analysis
  }
}

TEST(Bootstrap, TheSeriesOwnFailureIsThrownAndBadCountsRefused) {
  Workspace workspace;
  const std::vector<float> t{1, 2, 3, 4, 5}, peak{0, 1, 2, 1, 0}, dip{2, 1, 0, 1, 2};
  EXPECT_THROW(bootstrap(t, peak, {}, workspace), Error);
  EXPECT_THROW(bootstrap(t, dip, {0, 0}, workspace), std::invalid_argument);
  EXPECT_THROW(bootstrap(t, dip, {BOOTSTRAP_REPLICATES_MAX + 1, 0}, workspace), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Warnings.

TEST(ResultWarnings, EachConditionGivesItsCode) {
  struct Case {
    const char* what;
    Series series;
    std::vector<std::string> expected;
  };
  Series narrow = gaussian_dip(128, 63.5, 6.0, 0.001, 4);  // the dip spans a tenth of the window
  Series broad = gaussian_dip(64, 31.6, 24.0, 0.001, 5);   // the window is the dip
  Series noise = gaussian_dip(256, 31.6, 24.0, 0.0, 6);
  std::mt19937 engine(9);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  for (float& value : noise.x) value = normal(engine);  // noise only, no dip,
  noise.x.front() = noise.x.back() = *std::max_element(noise.x.begin(), noise.x.end());  // ends at its top
  Series parabola;  // no flat baseline, however unequal its ends
  for (int i = 0; i < 16; ++i) {
    parabola.t.push_back(static_cast<float>(i) / 4.0f);
    parabola.x.push_back(static_cast<float>((i - 6.9) * (i - 6.9) / 16.0));
  }
  const Series at_end = gaussian_dip(20, 17.5, 1.5, 0.0, 7);  // To = 18, one step from the end
  const auto tilted = [](Series series, double rise) {        // plus rise over the window
    for (std::size_t i = 0; i < series.x.size(); ++i)
      series.x[i] +=
          static_cast<float>(rise * static_cast<double>(i) / static_cast<double>(series.x.size() - 1));
    return series;
  };
  // Pure noise of lag-one correlation 0.9 (no dip: its width is nothing):
  // kav's own SNR comes out at 7.7 (checked below).
  const Series red_noise = gaussian_dip(128, 63.5, 1e-9, 1.0, 2, 0.9);
  const std::vector<Case> cases = {
      // flank-cut: the window starts where the dip is 89 % deep (half width
      // 12, minimum 5 past the start), its other end on a flat baseline.
      {"window starts in the first flank", gaussian_dip(64, 5.0, 12.0, 0.001, 21), {"flank-cut"}},
      {"window ends in the last flank", gaussian_dip(64, 58.0, 12.0, 0.001, 22), {"flank-cut"}},
      // Near misses: 2.2 half widths of baseline before the minimum (the ends
      // 4 % of the depth apart), and a window that is all dip (no baseline:
      // nothing to judge a cut by).
      {"short baseline before the dip", gaussian_dip(64, 26.4, 12.0, 0.001, 23), {"mostly-baseline"}},
      {"all dip, ends unequal", gaussian_dip(64, 25.0, 60.0, 0.001, 24), {}},
      // baseline-trend: 0.2 of the depth over the window, against 0.01 (below
      // 2 % of the depth) and 0.2 under noise of 0.3 (within 4 sigma).
      {"trend 0.2",
       tilted(gaussian_dip(128, 63.5, 8.0, 0.001, 25), 0.2),
       {"baseline-trend", "mostly-baseline"}},
      {"trend 0.01", tilted(gaussian_dip(128, 63.5, 8.0, 0.001, 26), 0.01), {"mostly-baseline"}},
      {"trend 0.2, noise 0.3", tilted(gaussian_dip(64, 31.5, 8.0, 0.3, 27), 0.2), {}},
      // mostly-baseline only where trimming keeps fewer pairs than there are,
      // and where the dip is 30 times the noise deep (not at SNR 10).
      {"narrow dip in 32 pairs", gaussian_dip(32, 15.5, 2.0, 0.001, 28), {}},
      {"narrow dip at SNR 10", gaussian_dip(128, 63.5, 6.0, 0.1, 30), {}},
      // snr-below-1 on the differences' noise: red noise, against a dip at
      // SNR 10 in that noise.
      {"red noise, no dip", red_noise, {"snr-below-1"}},
      {"dip at SNR 10 in red noise", gaussian_dip(128, 63.5, 16.0, 0.1, 29, 0.9), {}},
      {"flat", {{1, 2, 3, 4, 5, 6}, {3, 3, 3, 3, 3, 3}}, {"zero-error"}},
      {"two level sets", {{1, 2, 3, 4}, {3, 1, 2, 4}}, {"zero-error", "few-level-sets", "to-at-end"}},
      {"narrow dip", narrow, {"mostly-baseline"}},
      {"broad dip", broad, {}},
      {"parabola, one end higher", parabola, {}},
      {"minimum near the end", at_end, {"few-level-sets", "to-at-end", "flank-cut"}},
  };
  Workspace workspace;
  Analysis analysis;
  for (const Case& c : cases) {
    analyse(c.series.t, c.series.x, workspace, analysis);
    EXPECT_EQ(codes(analysis.warnings()), c.expected) << c.what;
  }
  analyse(red_noise.t, red_noise.x, workspace, analysis);
  EXPECT_GT(analysis.snr(), 7.0f) << "kav's own SNR would not give snr-below-1";
  try {
    analyse(noise.t, noise.x, workspace, analysis);
    const std::vector<std::string> found = codes(analysis.warnings());
    EXPECT_NE(std::find(found.begin(), found.end(), "snr-below-1"), found.end()) << "SNR " << analysis.snr();
  } catch (const Error&) {
    ADD_FAILURE() << "pure noise was refused";
  }
}

TEST(ResultWarnings, ZeroErrorSaysWhy) {
  Workspace workspace;
  Analysis analysis;
  analyse(std::vector<float>{1, 2, 3, 4}, std::vector<float>{5, 5, 5, 5}, workspace, analysis);
  const Warnings flat = analysis.warnings();
  ASSERT_FALSE(flat.empty());
  EXPECT_NE(flat.items()[0].sentence.find("every x"), std::string_view::npos);
  EXPECT_THROW(Analysis{}.warnings(), std::invalid_argument);
}

TEST(FailureHint, PeakIsNamedOnlyForNoLevelSet) {
  Workspace workspace;
  Analysis analysis;
  const std::vector<float> t{1, 2, 3, 4, 5, 6, 7}, peak{0, 1, 3, 4, 3, 1, 0}, rising{0, 1, 2, 3, 4, 5, 6};
  try {
    analyse(t, peak, workspace, analysis);
    FAIL() << "a peak has a level set";
  } catch (const Error& failure) {
    EXPECT_EQ(failure_hint(t, peak, failure, workspace).code, "peak");
  }
  try {
    analyse(t, rising, workspace, analysis);
    FAIL() << "a rising series has a level set";
  } catch (const Error& failure) {
    EXPECT_EQ(failure_hint(t, rising, failure, workspace).code, "");
  }
  try {
    analyse(std::vector<float>{1, 2}, std::vector<float>{0, 1}, workspace, analysis);
    FAIL() << "two pairs are too few";
  } catch (const Error& failure) {
    EXPECT_EQ(failure_hint(t, peak, failure, workspace).code, "");
  }
}

}  // namespace
}  // namespace kav
