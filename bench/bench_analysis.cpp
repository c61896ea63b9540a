// The whole analysis on a full series: sort, resample, smooth, minimum, level
// sets, centroid optimisation and restoration of a 512-point noisy dip whose
// interior lies below both ends, so that nearly every interior grid value is
// a level (510 level sets).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "analysis/optimise_centroids.h"
#include "analysis/restore_signal.h"
#include "run/run_data.h"
#include "run/run_sequence.h"

namespace kav {
namespace {

// The series as read: a parabola with deterministic pseudo-random noise and
// raised ends, its pairs in scrambled order.
struct NoisyDip {
  PointArray t;
  PointArray x;
  NoisyDip() {
    std::uint32_t state = 2024u;
    for (int i = 1; i <= MAX_POINTS; ++i) {
      state = state * 1664525u + 1013904223u;
      const float noise = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
      const float offset = (static_cast<float>(i) - 256.5f) / 255.5f;
      const float value = (i == 1 || i == MAX_POINTS) ? 110.0f : 100.0f * offset * offset + noise;
      const int position = (i * 263) % 513;  // a permutation of 1..512
      t(position) = static_cast<float>(i) * 0.125f;
      x(position) = value;
    }
  }
};

const NoisyDip series;
RunData run;

void analyse() {
  run.point_count = MAX_POINTS;
  run.series_t = series.t;
  run.series_x = series.x;
  run_analysis_stages(run);
  restore_signal(run.level_y1, run.level_y2, run.level_s, run.level_count, run.restored_y, run.restored_s,
                 run.restored_count);
}

void BM_WholeAnalysis(benchmark::State& state) {
  for (auto _ : state) {
    analyse();
    benchmark::DoNotOptimize(run.centroids);
    benchmark::ClobberMemory();
  }
  state.counters["level_sets"] = run.level_count;
  state.counters["t_opt"] = run.centroids.t_opt;
}
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kav
