// SPDX-License-Identifier: MIT
#include "batch/series_analysis.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <semaphore>
#include <string_view>

#include "batch/batch_series.h"
#include "common/capacity.h"
#include "common/file_name_rules.h"
#include "common/report_flush.h"
#include "common/temporary_files.h"
#include "common/whole_file_output.h"
#include "engine/engine.h"

namespace kav::batch {
namespace {

std::counting_semaphore<TEMPORARY_FILE_RECORDS> report_writers(TEMPORARY_FILE_RECORDS);

// One of the report writers that may run at once, held for one report.
class ReportWriterTurn {
 public:
  ReportWriterTurn() { report_writers.acquire(); }
  ~ReportWriterTurn() { report_writers.release(); }
  ReportWriterTurn(const ReportWriterTurn&) = delete;
  ReportWriterTurn& operator=(const ReportWriterTurn&) = delete;
};

void fill_results(const engine::Analysis& analysis, SeriesRow& row) {
  SeriesResults& r = row.results;
  r.point_count = engine::RESULT_COLUMNS[0].count(analysis);
  for (std::size_t i = 0; i < r.values.size(); ++i)
    r.values[i] = engine::RESULT_COLUMNS[i + 1].real(analysis);
  row.ok = true;
  row.code = 0;
  row.message_length = 0;
}

// The row of a failed series: the code and the message of kav's block.
void fill_failure(const RunFailure& failure, SeriesRow& row) {
  row.set_failure(failure.code(), failure_message(failure).view());
}

}  // namespace

void stop_report_writers(std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  // A semaphore's acquisition may fail spuriously, before its time is up:
  // only the deadline itself ends the wait.
  int held = 0;
  while (held < TEMPORARY_FILE_RECORDS) {
    if (report_writers.try_acquire_until(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)))) {
      ++held;
    } else if (Clock::now() >= deadline) {
      return;
    }
  }
}

struct SeriesAnalyser::Memory {
  // Every series is read from the zeros a fresh kav starts from.
  engine::SeriesArrays series;
  engine::Workspace workspace;
  engine::Analysis analysis;
  char output_buffer[OUTPUT_BUFFER_SIZE];
  // The folder of the last report, kept open for the next one there.
  FolderCache report_folder;
  // The filesystem of the last report, already noted for the flush.
  bool noted_any = false;
  dev_t noted_device = 0;
};

SeriesAnalyser::SeriesAnalyser(int bootstrap_replicates, ReportContext context)
    : memory_(std::make_unique<Memory>()), bootstrap_replicates_(bootstrap_replicates), context_(context) {}
SeriesAnalyser::~SeriesAnalyser() = default;

void SeriesAnalyser::refuse_long_name(std::string_view name, SeriesRow& row) {
  fill_failure(long_name_failure(name), row);
}

void SeriesAnalyser::assess(std::span<const float> t, std::span<const float> x, SeriesRow& row) {
  // The list is kept while its items are read: a range over the items of a
  // temporary would outlive it.
  const auto warnings = engine::result_warnings(memory_->analysis);
  for (const Warning& warning : warnings.items()) row.add_warning(warning.code);
  if (bootstrap_replicates_ > 0) {
    const BootstrapResult spread = engine::bootstrap(t, x, {bootstrap_replicates_, 0}, memory_->workspace);
    row.results.sigma_opt = spread.sigma_opt;
    row.results.sigma_sym = spread.sigma_sym;
    row.results.has_sigmas = spread.succeeded >= 2;
  }
}

void SeriesAnalyser::analyse(const std::string& series, const std::string& report_path, SeriesRow& row) {
  Memory& m = *memory_;
  row.warnings_length = 0;
  row.results.has_sigmas = false;
  std::size_t size = 0;
  try {
    // No path holds a NUL byte: kav refuses such a name, and nothing is opened.
    if (series.find('\0') != std::string::npos) report_io_failure(CLASS_FILE_NAME, CODE_FILE_NAME, series);
    // The engine's reader, straight into arrays kept from series to series;
    // it also tells which file was read, which its report must never replace.
    FileIdentity series_file;
    size = static_cast<std::size_t>(m.series.read_file(series.c_str(), series_file));
    const std::span<const float> t{m.series.t().data(), size};
    const std::span<const float> x{m.series.x().data(), size};
    engine::analyse(t, x, m.workspace, m.analysis);
    if (!report_path.empty()) {
      // No more reports at once than an interruption can clean up after.
      const ReportWriterTurn turn;
      // Neither a series of the batch, nor one of its lists, nor its table.
      ManyFiles many{{}, &m.report_folder};
      if (context_.batch_series != nullptr) many.kept = context_.batch_series->files();
      WholeFile file(m.output_buffer);
      file.open(report_path, report_path, series_file, WholeFile::ExistingFile::replace, many);
      // The report's records go straight into the file's buffer.
      WholeFileOutput bytes(file);
      FileRecords records(bytes);
      engine::write_report(records, m.analysis);
      // The batch flushes its new reports to disk at its end; a report that
      // replaces an existing file is flushed before it takes its place.
      file.commit(WholeFile::DiskFlush::by_caller);
      const dev_t device = file.folder_info().st_dev;
      if (context_.flush != nullptr && (!m.noted_any || device != m.noted_device)) {
        context_.flush->note(file.folder(), file.folder_info());
        m.noted_any = true;
        m.noted_device = device;
      }
    }
    fill_results(m.analysis, row);
    assess(t, x, row);
  } catch (const RunFailure& failure) {
    fill_failure(failure, row);
    // A series without a level set that has a peak instead: the hint.
    const Warning hint =
        engine::failure_hint({m.series.t().data(), size}, {m.series.x().data(), size}, failure, m.workspace);
    if (!hint.code.empty()) row.add_warning(hint.code);
  } catch (const std::exception& failure) {
    // Nothing else is expected (the reader gives only finite values); if it
    // comes, it is this series' failure, not the end of the batch.
    row.set_failure(0, failure.what());
  }
}

}  // namespace kav::batch
