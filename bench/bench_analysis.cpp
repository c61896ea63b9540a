// The whole analysis on a full series: sort, resample, smooth, minimum, level
// sets, centroid optimisation and restoration.
// - BM_WholeAnalysis: a 512-point noisy dip whose interior lies below both
//   ends, so that nearly every interior grid value is a level (510 level
//   sets), its pairs in scrambled order.
// - BM_WholeAnalysisTiedExtrema: examples/noisy_dip_ties_512.dat, a noisy dip
//   whose restored signal holds equal abscissae with differing values, so
//   that the ordering of the restored signal has ties to settle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/optimise_centroids.h"
#include "analysis/restore_signal.h"
#include "common/memory_streams.h"
#include "run/run_data.h"
#include "run/run_sequence.h"
#include "series/read_series.h"
#include "support/seeded_sequence.h"

namespace kav {
namespace {

// The series as read: a parabola with deterministic pseudo-random noise and
// raised ends, its pairs in scrambled order.
struct NoisyDip {
  PointArray t;
  PointArray x;
  NoisyDip() {
    support::SeededSequence random(2024u);
    for (int i = 1; i <= MAX_POINTS; ++i) {
      const float noise = random.unit() - 0.5f;
      const float offset = (static_cast<float>(i) - 256.5f) / 255.5f;
      const float value = (i == 1 || i == MAX_POINTS) ? 110.0f : 100.0f * offset * offset + noise;
      const int position = (i * 263) % 513;  // a permutation of 1..512
      t(position) = static_cast<float>(i) * 0.125f;
      x(position) = value;
    }
  }
};

// A series file of the examples folder, read as the program reads it.
struct ExampleSeries {
  PointArray t;
  PointArray x;
  std::int32_t count = 0;
  explicit ExampleSeries(const char* name) {
    const std::string path = std::string(KAV_EXAMPLES_DIR) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      std::exit(1);
    }
    std::string text;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    std::fclose(file);
    MemoryInput input(text);
    count = read_series(input, LineEnding::crlf, name, t, x);
  }
};

RunData run;

void analyse(const PointArray& t, const PointArray& x, std::int32_t count) {
  run.point_count = count;
  run.series_t = t;
  run.series_x = x;
  run_analysis_stages(run);
  restore_signal(run.level_y1, run.level_y2, run.level_s, run.level_count, run.restored_y, run.restored_s,
                 run.restored_count);
}

void BM_WholeAnalysis(benchmark::State& state) {
  static const NoisyDip series;
  for (auto _ : state) {
    analyse(series.t, series.x, MAX_POINTS);
    benchmark::DoNotOptimize(run.centroids);
    benchmark::ClobberMemory();
  }
  state.counters["level_sets"] = run.level_count;
  state.counters["t_opt"] = run.centroids.t_opt;
}
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMicrosecond);

void BM_WholeAnalysisTiedExtrema(benchmark::State& state) {
  static const ExampleSeries series("noisy_dip_ties_512.dat");
  for (auto _ : state) {
    analyse(series.t, series.x, series.count);
    benchmark::DoNotOptimize(run.centroids);
    benchmark::ClobberMemory();
  }
  state.counters["level_sets"] = run.level_count;
  state.counters["t_opt"] = run.centroids.t_opt;
}
BENCHMARK(BM_WholeAnalysisTiedExtrema)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kav
