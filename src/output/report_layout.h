// SPDX-License-Identifier: MIT
// The report file and the console summary of a complete analysis.
//
// The report is written in one pass: a header box, the series as analysed
// (ordered by time), the level sets with their symmetric centroids, the
// solution under symmetry, the restored signal and the final results. It
// holds exactly 60 + point_count + 3 * level_count lines. The summary repeats
// the final results on the console. Both only read the analysis: every value
// they print has been computed by analyse_series.
#pragma once

#include "analysis/analysis_data.h"
#include "output/record_destination.h"

namespace kav {

void write_report_records(RecordDestination& report, const AnalysisData& data);

void write_summary_records(RecordDestination& console, const AnalysisData& data);

}  // namespace kav
