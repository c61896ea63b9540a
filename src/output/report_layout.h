// The report file and the console summary.
//
// The report is written in one pass: a header box, the series as analysed
// (ordered by time), the level sets with their symmetric centroids, the
// solution under symmetry, the restored signal and the final results. It
// holds exactly 60 + point_count + 3 * level_count lines. The summary repeats
// the final results on the console.
#pragma once

#include <cstdint>

#include "analysis/optimise_centroids.h"
#include "common/fixed_array.h"
#include "output/record_destination.h"

namespace kav {

// What the report reads, and the restored signal that it has computed on
// the way (between the symmetric solution and the restored-signal table).
struct ReportData {
  const PointArray& series_t;
  const PointArray& series_x;
  std::int32_t point_count;
  const PointArray& level_y1;
  const PointArray& level_y2;
  const PointArray& level_s;
  std::int32_t level_count;
  const CentroidResults& centroids;
  float snr;
  RestoredArray& restored_y;
  RestoredArray& restored_s;
  std::int32_t& restored_count;
};

void write_report(RecordDestination& report, ReportData& data);

void write_summary(RecordDestination& console, std::int32_t point_count, const CentroidResults& centroids,
                   float snr);

}  // namespace kav
