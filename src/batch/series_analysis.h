// SPDX-License-Identifier: MIT
// One series of a batch: read with kav's reader, analysed exactly as kav
// analyses it (through the engine, engine/engine.h, as kav does), its report
// written, and its row of the table filled.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "batch/series_row.h"

namespace kav {
class ReportFlush;
}

namespace kav::batch {

// Waits until no report is being written (at most `patience`) and lets none
// begin after that: what an interruption waits for before it ends the process,
// so that it leaves neither a temporary file nor a damaged report.
void stop_report_writers(std::chrono::milliseconds patience);

class BatchSeriesFiles;

// What the reports of a batch must know of the batch: the files of its
// series, its lists and its table, which no report may replace (refused as
// kav refuses a report in the place of its series, "Protected file" 1035),
// and the filesystems to flush at the end. Either may be missing.
struct ReportContext {
  const BatchSeriesFiles* batch_series = nullptr;
  ReportFlush* flush = nullptr;
};

// The working memory of one thread: the engine's workspace and analysis, the
// arrays the series is read into and the buffer of a report, allocated once
// and reused for every series.
class SeriesAnalyser {
 public:
  // With bootstrap_replicates > 0 each series that succeeds is also
  // bootstrapped (seed 0) for the sigma columns.
  explicit SeriesAnalyser(int bootstrap_replicates = 0, ReportContext context = {});
  ~SeriesAnalyser();
  SeriesAnalyser(const SeriesAnalyser&) = delete;
  SeriesAnalyser& operator=(const SeriesAnalyser&) = delete;

  // Analyses the series file `series` and, when `report_path` is not empty,
  // writes its report there, whole or not at all. Every failure (the file
  // cannot be opened or read, the series is refused, an arithmetic fault,
  // the report cannot be written or would replace the series) fills `row`
  // with the code and message of kav's block for it.
  // A name that holds a NUL byte (which no path can) is refused as kav
  // refuses a file name, and nothing is opened.
  void analyse(const std::string& series, const std::string& report_path, SeriesRow& row);

  // Fills `row` with kav's failure for a name too long to be used (1027,
  // its first 64 characters shown and "...").
  static void refuse_long_name(std::string_view name, SeriesRow& row);

 private:
  // The warnings and, where asked, the bootstrap of the series just analysed.
  void assess(std::span<const float> t, std::span<const float> x, SeriesRow& row);

  struct Memory;
  std::unique_ptr<Memory> memory_;
  int bootstrap_replicates_;
  ReportContext context_;
};

}  // namespace kav::batch
