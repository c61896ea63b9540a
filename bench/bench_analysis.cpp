// SPDX-License-Identifier: MIT
// The whole analysis on a full series, one call of the library's analyse()
// as a program that links it makes it: sort, resample, smooth, minimum, level
// sets, centroid optimisation, restoration and the derived values.
// - BM_WholeAnalysis: a 512-point noisy dip whose interior lies below both
//   ends, so that nearly every interior grid value is a level (510 level
//   sets), its pairs in scrambled order.
// - BM_WholeAnalysisTiedExtrema: examples/noisy_dip_ties_512.dat, a noisy dip
//   whose restored signal holds equal abscissae with differing values, so
//   that the ordering of the restored signal has ties to settle.
// - BM_ExampleDip: examples/noisy_dip_512.dat, a dip of typical shape.
// - BM_RunningMeanChain, BM_RunningMeanChainExtended: one running mean of
//   512 values, every step waiting for the one before: the double estimate
//   with its check (the steps of the smoothing's and the centroids' chains)
//   and the extended expression. The time of a step is the unit of the
//   floor that README's Performance section estimates.
#include <benchmark/benchmark.h>

#include <string>

#include "common/arithmetic.h"
#include "kav/kav.h"
#include "verification/seeded_sequence.h"

namespace kav {
namespace {

// The series as read: a parabola with deterministic pseudo-random noise and
// raised ends, its pairs in scrambled order.
struct NoisyDip {
  float t[SERIES_CAPACITY];
  float x[SERIES_CAPACITY];
  NoisyDip() {
    support::SeededSequence random(2024u);
    for (int i = 1; i <= SERIES_CAPACITY; ++i) {
      const float noise = random.unit() - 0.5f;
      const float offset = (static_cast<float>(i) - 256.5f) / 255.5f;
      const float value = (i == 1 || i == SERIES_CAPACITY) ? 110.0f : 100.0f * offset * offset + noise;
      const int position = (i * 263) % 513;  // a permutation of 1..512
      t[position - 1] = static_cast<float>(i) * 0.125f;
      x[position - 1] = value;
    }
  }
};

void run_benchmark(benchmark::State& state, std::span<const float> t, std::span<const float> x) {
  Workspace workspace;
  Analysis analysis;
  for (auto _ : state) {
    analyse(t, x, workspace, analysis);
    benchmark::ClobberMemory();
  }
  state.counters["level_sets"] = analysis.level_count();
  state.counters["t_opt"] = analysis.t_opt();
}

void BM_WholeAnalysis(benchmark::State& state) {
  static const NoisyDip series;
  run_benchmark(state, series.t, series.x);
}
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMicrosecond);

void BM_WholeAnalysisTiedExtrema(benchmark::State& state) {
  static const Series series = read_series(std::string(KAV_EXAMPLES_DIR) + "/noisy_dip_ties_512.dat");
  run_benchmark(state, series.t(), series.x());
}
BENCHMARK(BM_WholeAnalysisTiedExtrema)->Unit(benchmark::kMicrosecond);

void BM_ExampleDip(benchmark::State& state) {
  static const Series series = read_series(std::string(KAV_EXAMPLES_DIR) + "/noisy_dip_512.dat");
  run_benchmark(state, series.t(), series.x());
}
BENCHMARK(BM_ExampleDip)->Unit(benchmark::kMicrosecond);

template <float (*Step)(float, float, int)>
void run_mean_chain(benchmark::State& state) {
  static const NoisyDip series;
  for (auto _ : state) {
    float mean = 0.0f;
    for (int k = 1; k <= SERIES_CAPACITY; ++k) mean = Step(mean, series.x[k - 1], k);
    benchmark::DoNotOptimize(mean);
  }
  state.counters["steps"] = SERIES_CAPACITY;
}

void BM_RunningMeanChain(benchmark::State& state) {
  run_mean_chain<running_mean_step_fast>(state);
}
BENCHMARK(BM_RunningMeanChain)->Unit(benchmark::kNanosecond);

void BM_RunningMeanChainExtended(benchmark::State& state) {
  run_mean_chain<running_mean_step>(state);
}
BENCHMARK(BM_RunningMeanChainExtended)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace kav
