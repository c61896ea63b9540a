#include "batch/series_analysis.h"

#include <sys/stat.h>

#include <exception>
#include <ostream>
#include <semaphore>
#include <streambuf>
#include <string_view>

#include "api/library_access.h"
#include "common/capacity.h"
#include "common/file_identity.h"
#include "common/run_failure.h"
#include "common/temporary_files.h"
#include "common/whole_file_output.h"
#include "kav/kav.h"

namespace kav::batch {
namespace {

// A stream into the report file being written: the text goes straight into
// the file's buffer. A write the file refuses comes back as its failure.
class FileBuffer final : public std::streambuf {
 public:
  void attach(WholeFile* file) { file_ = file; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char byte = traits_type::to_char_type(c);
      file_->write(&byte, 1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    file_->write(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  WholeFile* file_ = nullptr;
};

std::counting_semaphore<TEMPORARY_FILE_RECORDS> report_writers(TEMPORARY_FILE_RECORDS);

// One of the report writers that may run at once, held for one report.
class ReportWriterTurn {
 public:
  ReportWriterTurn() { report_writers.acquire(); }
  ~ReportWriterTurn() { report_writers.release(); }
  ReportWriterTurn(const ReportWriterTurn&) = delete;
  ReportWriterTurn& operator=(const ReportWriterTurn&) = delete;
};

void fill_results(const Analysis& analysis, SeriesRow& row) {
  const Solution optimal = analysis.optimal();
  const Solution symmetric = analysis.symmetric();
  SeriesResults& r = row.results;
  r.point_count = analysis.point_count();
  r.t_opt = analysis.t_opt();
  r.variance_opt = optimal.variance;
  r.rms_opt = optimal.rms;
  r.entropy_opt = optimal.entropy;
  r.noise_propagation = analysis.noise_propagation();
  r.snr = analysis.snr();
  r.extremum_opt = optimal.extremum;
  r.error_opt = optimal.error;
  r.extremum_sym = symmetric.extremum;
  r.variance_sym = symmetric.variance;
  r.error_sym = symmetric.error;
  row.ok = true;
  row.code = 0;
  row.message_length = 0;
}

}  // namespace

void stop_report_writers(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (int turn = 0; turn < TEMPORARY_FILE_RECORDS; ++turn) {
    if (!report_writers.try_acquire_until(deadline)) return;
  }
}

struct SeriesAnalyser::Memory {
  Memory() { report.exceptions(std::ios::badbit); }

  Workspace workspace;
  Analysis analysis;
  FileBuffer report_file;
  std::ostream report{&report_file};
  char output_buffer[OUTPUT_BUFFER_SIZE];
};

SeriesAnalyser::SeriesAnalyser() : memory_(std::make_unique<Memory>()) {}
SeriesAnalyser::~SeriesAnalyser() = default;

void SeriesAnalyser::refuse_name(std::string_view shown_name, SeriesRow& row) {
  const Error error = error_of(RunFailure(RunFailure::Kind::io, CLASS_FILE_NAME, CODE_FILE_NAME, shown_name));
  row.set_failure(error.code(), error.message());
}

void SeriesAnalyser::analyse(const std::string& series, const std::string& report_path, SeriesRow& row) {
  if (series.find('\0') != std::string::npos) {
    refuse_name(series, row);
    return;
  }
  Memory& m = *memory_;
  try {
    const Series pairs = read_series(series);
    // The file just read, which its report must never replace.
    FileIdentity series_file;
    struct stat info;
    if (::stat(series.c_str(), &info) == 0) series_file = FileIdentity::of(info);
    kav::analyse(pairs.t(), pairs.x(), m.workspace, m.analysis);
    if (!report_path.empty()) {
      // No more reports at once than an interruption can clean up after.
      const ReportWriterTurn turn;
      WholeFile file(m.output_buffer);
      file.open(report_path, report_path, series_file);
      m.report_file.attach(&file);
      m.report.clear();
      write_report(m.report, m.analysis);
      // The batch flushes its new reports to disk at its end; a report that
      // replaces an existing file is flushed before it takes its place.
      file.commit(WholeFile::DiskFlush::by_caller);
    }
    fill_results(m.analysis, row);
  } catch (const Error& error) {
    row.set_failure(error.code(), error.message());
  } catch (const RunFailure& failure) {
    const Error error = error_of(failure);
    row.set_failure(error.code(), error.message());
  } catch (const std::exception& failure) {
    // Nothing else is expected (the reader gives only finite values); if it
    // comes, it is this series' failure, not the end of the batch.
    row.set_failure(0, failure.what());
  }
}

}  // namespace kav::batch
