// SPDX-License-Identifier: MIT
// The library call against the plain double-precision pipeline
// (bench/plain_pipeline.h), side by side in one process: rounds of BATCH
// calls of each in turn, the library first in odd rounds and second in even
// ones, so that a drift of the machine's speed meets both alike. Prints the
// median time of a call of each, the median of the rounds' ratios, and the
// share of each stage in the library's time (the stages timed one by one on
// the same series, in the same rounds).
//
// Usage: kav_pipeline_ratio [SERIES [ROUNDS [BATCH]]]
//        (default examples/noisy_dip_512.dat, 201 rounds of 20 calls)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/analysis_data.h"
#include "analysis/find_minimum.h"
#include "analysis/level_sets.h"
#include "analysis/optimise_centroids.h"
#include "analysis/restore_signal.h"
#include "kav/kav.h"
#include "plain_pipeline.h"
#include "series/resample_uniform.h"
#include "series/smooth_series.h"
#include "series/sort_by_time.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The stages of the library call, each timed on its own; the data of one
// stage are the result of the stage before, as in the call.
constexpr int STAGES = 7;
const char* const STAGE_NAMES[STAGES] = {"ordering by time",       "uniform resampling",    "smoothing",
                                         "minimum and level sets", "centroid optimisation", "restoration",
                                         "copies and the rest"};

struct StageTimes {
  double seconds[STAGES] = {};
};

void time_stages(const std::vector<float>& t, const std::vector<float>& x, int batch, kav::AnalysisData& data,
                 kav::AnalysisScratch& scratch, StageTimes& times, double whole_call) {
  const int n = static_cast<int>(t.size());
  double used = 0.0;
  auto timed = [&](int stage, auto&& prepare, auto&& work) {
    double total = 0.0;
    for (int i = 0; i < batch; ++i) {
      prepare();
      const auto start = Clock::now();
      work();
      total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    times.seconds[stage] += total / batch;
    used += total / batch;
  };
  auto copy_series = [&] {
    std::copy(t.begin(), t.end(), data.series_t.data());
    std::copy(x.begin(), x.end(), data.series_x.data());
  };
  timed(0, copy_series, [&] { kav::sort_by_time(data.series_t, data.series_x, n, scratch.sort); });
  timed(
      1, [] {}, [&] { kav::resample_uniform(data.series_t, data.series_x, n, n, data.grid_y, data.grid_s); });
  const kav::PointArray resampled = data.grid_s;
  timed(
      2, [&] { data.grid_s = resampled; },
      [&] { kav::smooth_series(data.grid_s, n, data.smoothing_passes, data.snr, scratch.smoothing); });
  std::int32_t level_count = 0;
  timed(
      3, [] {},
      [&] {
        data.minimum_y = kav::find_minimum(data.grid_y, data.grid_s, n);
        kav::find_level_sets(data.grid_y, data.grid_s, n, data.minimum_y, data.level_y1, data.level_y2,
                             data.level_s, level_count, scratch.level_sweep);
      });
  timed(
      4, [] {},
      [&] {
        kav::optimise_centroids(data.level_y1, data.level_y2, level_count, data.smoothing_passes,
                                scratch.gap_deviation, scratch.y2_deviation, data.centroids);
      });
  std::int32_t restored_count = 0;
  timed(
      5, [] {},
      [&] {
        kav::restore_signal(data.level_y1, data.level_y2, data.level_s, level_count, data.restored_y,
                            data.restored_s, restored_count, scratch.sort);
      });
  times.seconds[6] += std::max(0.0, whole_call - used);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string series_path = argc > 1 ? argv[1] : std::string(KAV_EXAMPLES_DIR) + "/noisy_dip_512.dat";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 201;
  const int batch = argc > 3 ? std::atoi(argv[3]) : 20;
  if (rounds < 1 || batch < 1) {
    std::fprintf(stderr, "usage: kav_pipeline_ratio [SERIES [ROUNDS [BATCH]]]\n");
    return 2;
  }
  const kav::Series series = kav::read_series(series_path);
  const std::vector<float> t(series.t().begin(), series.t().end());
  const std::vector<float> x(series.x().begin(), series.x().end());
  const int n = static_cast<int>(t.size());

  static kav::Workspace workspace;
  static kav::Analysis analysis;
  static kav::AnalysisData data;
  static kav::AnalysisScratch scratch;
  static plain::Pipeline pipeline;
  if (n > plain::CAPACITY) return 2;
  plain::Result plain_result;

  auto library_batch = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) kav::analyse(series.t(), series.x(), workspace, analysis);
    return std::chrono::duration<double>(Clock::now() - start).count() / batch;
  };
  auto plain_batch = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) plain_result = pipeline.run(t.data(), x.data(), n);
    return std::chrono::duration<double>(Clock::now() - start).count() / batch;
  };
  library_batch();  // warm-up
  plain_batch();

  std::vector<double> library, plain_times, ratios;
  StageTimes stages;
  for (int round = 0; round < rounds; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = library_batch();
      b = plain_batch();
    } else {
      b = plain_batch();
      a = library_batch();
    }
    library.push_back(a);
    plain_times.push_back(b);
    ratios.push_back(a / b);
    time_stages(t, x, batch, data, scratch, stages, a);
  }

  std::printf("%s: N=%d, level sets %d (plain pipeline %d), To = %.7g (plain %.7g)\n", series_path.c_str(), n,
              analysis.level_count(), plain_result.level_count,
              static_cast<double>(analysis.optimal().extremum), plain_result.extremum_opt);
  std::printf("library call      median %8.2f us\n", median(library) * 1e6);
  std::printf("plain double      median %8.2f us\n", median(plain_times) * 1e6);
  std::printf(
      "ratio library / plain, median of %d interleaved rounds of %d calls: %.2f (min %.2f, max %.2f)\n",
      rounds, batch, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()));
  double total = 0.0;
  for (double s : stages.seconds) total += s;
  std::printf("library call by stage (mean of the rounds):\n");
  for (int s = 0; s < STAGES; ++s) {
    std::printf("  %-24s %7.2f us  %5.1f %%\n", STAGE_NAMES[s], stages.seconds[s] / rounds * 1e6,
                100.0 * stages.seconds[s] / total);
  }
  return 0;
}
