#include "batch/series_analysis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "analysis/analyse_series.h"
#include "api/library_access.h"
#include "common/byte_stream.h"
#include "common/capacity.h"
#include "common/file_identity.h"
#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "common/whole_file_output.h"
#include "output/console_output.h"
#include "output/failure_block.h"
#include "output/report_layout.h"
#include "series/read_series.h"

namespace kav::batch {
namespace {

// The report's text, gathered in memory and written with one call.
class TextOutput final : public ByteOutput {
 public:
  void write(const char* bytes, std::size_t count) override { text_.append(bytes, count); }
  void clear() { text_.clear(); }
  std::string_view text() const { return text_; }

 private:
  std::string text_;
};

// The series file read through a buffer large enough for a whole series of
// 512 pairs at once: the same bytes as kav's reader sees, in a few calls.
class SeriesFileInput final : public ByteInput {
 public:
  static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

  SeriesFileInput(int fd, std::string_view label, char* buffer) : fd_(fd), label_(label), buffer_(buffer) {}
  int read_byte() override {
    if (position_ == filled_ && !refill()) return END;
    return static_cast<unsigned char>(buffer_[position_++]);
  }

 private:
  bool refill() {
    if (at_end_) return false;
    ssize_t got;
    do {
      got = ::read(fd_, buffer_, BUFFER_SIZE);
    } while (got < 0 && errno == EINTR);
    if (got < 0) report_host_error(errno, label_);
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    filled_ = static_cast<std::size_t>(got);
    position_ = 0;
    return true;
  }

  int fd_;
  std::string_view label_;
  char* buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

// Closes the series file when it has been read or a failure unwinds.
class ClosingDescriptor {
 public:
  explicit ClosingDescriptor(int fd) : fd_(fd) {}
  ~ClosingDescriptor() { ::close(fd_); }
  ClosingDescriptor(const ClosingDescriptor&) = delete;
  ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the series as kav does: a missing file or directory on the way, a
// directory, a refused access each end with kav's block for it.
int open_series(const std::string& series, FileIdentity& identity) {
  int fd;
  do {
    fd = ::open(series.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      const std::size_t slash = series.rfind('/');
      struct stat info;
      const bool directory_exists =
          slash == std::string::npos || slash == 0 ||
          (::stat(series.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode));
      report_io_failure(CLASS_FILE_NOT_FOUND, CODE_HOST_ERROR_BASE + (directory_exists ? 2 : 3), series);
    }
    report_host_error(error, series);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    report_host_error(error, series);
  }
  identity = FileIdentity::of(info);
  return fd;
}

// The code and message of the block kav shows for `failure`: the block is
// written as kav writes it and its "? Error: " and "Error Code" lines read.
void fill_failure(const RunFailure& failure, SeriesRow& row) {
  MemoryOutput block;
  ConsoleOutput console(block);
  write_failure_block(console, failure);
  const std::string_view text = block.text();
  constexpr std::string_view ERROR_LEAD = "? Error: ";
  constexpr std::string_view CODE_LEAD = "  Error Code";
  std::string_view message;
  const std::size_t lead = text.find(ERROR_LEAD);
  if (lead != std::string_view::npos) {
    const std::size_t start = lead + ERROR_LEAD.size();
    message = text.substr(start, text.find("\r\n", start) - start);
  }
  row.set_failure(text.find(CODE_LEAD) == std::string_view::npos ? 0 : failure.code(), message);
}

}  // namespace

struct SeriesAnalyser::Workspace {
  PointArray series_t;
  PointArray series_x;
  kav::Workspace scratch;
  Analysis analysis;
  char series_buffer[SeriesFileInput::BUFFER_SIZE];
  char output_buffer[OUTPUT_BUFFER_SIZE];
  TextOutput report;
};

SeriesAnalyser::SeriesAnalyser() : workspace_(std::make_unique<Workspace>()) {}
SeriesAnalyser::~SeriesAnalyser() = default;

void SeriesAnalyser::analyse(const std::string& series, const std::string& report_path, SeriesRow& row) {
  PointArray& series_t = workspace_->series_t;
  PointArray& series_x = workspace_->series_x;
  series_t.fill(0.0f);
  series_x.fill(0.0f);
  AnalysisData& data = analysis_data(workspace_->analysis);
  try {
    FileIdentity identity;
    {
      const ClosingDescriptor file(open_series(series, identity));
      SeriesFileInput input(file.get(), series, workspace_->series_buffer);
      const std::int32_t point_count = read_series(input, LineEnding::crlf, series, series_t, series_x);
      analyse_series(series_t.data(), series_x.data(), point_count, workspace_scratch(workspace_->scratch),
                     data);
    }
    TextOutput& report = workspace_->report;
    if (!report_path.empty()) {
      report.clear();
      FileRecords records(report);
      write_report(records, data);
    }
    if (!report_path.empty()) {
      WholeFile file(workspace_->output_buffer);
      file.open(report_path, report_path, identity);
      file.write(report.text().data(), report.text().size());
      // The batch flushes every report to disk at its end.
      file.commit(WholeFile::DiskFlush::by_caller);
    }
    const CentroidResults& c = data.centroids;
    row.ok = true;
    row.code = 0;
    row.message_length = 0;
    SeriesResults& r = row.results;
    r.point_count = data.point_count;
    r.t_opt = c.t_opt;
    r.variance_opt = c.variance_opt;
    r.rms_opt = data.rms_opt;
    r.entropy_opt = c.entropy_opt;
    r.noise_propagation = c.noise_propagation;
    r.snr = data.snr;
    r.extremum_opt = c.extremum_opt;
    r.error_opt = c.error_opt;
    r.extremum_sym = c.extremum_sym;
    r.variance_sym = c.variance_sym;
    r.error_sym = c.error_sym;
  } catch (const RunFailure& failure) {
    fill_failure(failure, row);
  }
}

}  // namespace kav::batch
