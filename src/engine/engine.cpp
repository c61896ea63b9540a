// SPDX-License-Identifier: MIT
#include "engine/engine.h"

#include <algorithm>
#include <cstddef>

#include "analysis/analyse_series.h"
#include "common/floating_point_mode.h"
#include "output/report_layout.h"
#include "series/open_series_file.h"
#include "series/read_series.h"
#include "series/read_series_file.h"

namespace kav::engine {

// Every stage writes the scratch it reads within the same call, so the
// scratch is not filled with zeros first: for a short series that would cost
// more than the analysis itself.
Workspace::Workspace() : scratch_(std::make_unique_for_overwrite<AnalysisScratch>()) {}

// Nor are the arrays of the results: their counts start at zero (their
// initialisers), nothing reads an array beyond its count, and the stages write
// every element up to it. Zeros would cost 24 KiB of stores a result.
Analysis::Analysis() : data_(std::make_unique_for_overwrite<AnalysisData>()) {}

std::int32_t read_series_file(const char* path, PointArray& t, PointArray& x, FileIdentity& identity) {
  const FloatingPointMode mode;
  return kav::read_series_file(path, t, x, identity);
}

std::int32_t SeriesArrays::read_file(const char* path, FileIdentity& identity) {
  const std::size_t dirty = static_cast<std::size_t>(written_pairs_);
  std::fill_n(t_.data(), dirty, 0.0f);
  std::fill_n(x_.data(), dirty, 0.0f);
  written_pairs_ = MAX_POINTS;  // until the read has ended without a failure
  const std::int32_t count = kav::read_series_file(path, t_, x_, identity);
  written_pairs_ = std::min(count + 1, MAX_POINTS);
  return count;
}

Descriptor open_series_file(const char* path, std::string_view label, FileIdentity& identity) {
  return kav::open_series_file(path, label, identity);
}

std::int32_t read_series(ByteInput& input, LineEnding line_ending, std::string_view file_label, PointArray& t,
                         PointArray& x) {
  const FloatingPointMode mode;
  return kav::read_series(input, line_ending, file_label, t, x);
}

void refuse_point_count(std::int32_t point_count) {
  // Without kav:: this call would find the function itself and recurse without end.
  kav::refuse_point_count(point_count);
}

void analyse(std::span<const float> t, std::span<const float> x, Workspace& workspace, Analysis& analysis) {
  const FloatingPointMode mode;
  analyse_pairs(t, x, workspace.scratch(), analysis.data());
}

void write_report(RecordDestination& report, const Analysis& analysis) {
  const FloatingPointMode mode;
  write_report_records(report, analysis.data());
}

void write_summary(RecordDestination& console, const Analysis& analysis) {
  const FloatingPointMode mode;
  write_summary_records(console, analysis.data());
}

// The result holds views into `failure`, which must outlive it. A failure of another kind than io
// keeps the defaults: empty class text and name, status 0.
FailureParts failure_parts(const RunFailure& failure) {
  FailureParts parts;
  parts.kind = failure.kind();
  parts.code = failure.code();
  parts.message = failure_message(failure);
  if (failure.kind() == RunFailure::Kind::io) {
    parts.class_text = failure_class_text(failure.failure_class());
    parts.status = failure.failure_class();
    parts.name = failure.text();
    parts.name_cut = failure.text_is_cut();
  }
  return parts;
}

}  // namespace kav::engine
