// The public face of the analysis: the types of kav/kav.h over the stages,
// the reader and the report writer, and every RunFailure turned into an
// Error at the boundary.
#include "kav/kav.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/analyse_series.h"
#include "api/library_access.h"
#include "common/byte_stream.h"
#include "common/capacity.h"
#include "common/memory_streams.h"
#include "output/console_output.h"
#include "output/failure_block.h"
#include "output/record_destination.h"
#include "output/report_layout.h"
#include "series/read_series_file.h"

namespace kav {

// The length check in Series goes by SERIES_CAPACITY, the engine's arrays by MAX_POINTS. The build
// stops when the two differ, so neither can be changed alone.
static_assert(SERIES_CAPACITY == MAX_POINTS);

namespace {

// Bytes into a standard stream; its errors stay in its state.
class StreamOutput final : public ByteOutput {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  void write(const char* bytes, std::size_t count) override {
    // A failed write sets the stream's error bits and raises nothing unless the caller enabled
    // exceptions on the stream. Such an exception is no RunFailure, so with_errors lets it through
    // unchanged.
    out_.write(bytes, static_cast<std::streamsize>(count));
  }

 private:
  std::ostream& out_;
};

std::span<const float> first(const PointArray& array, std::int32_t count) {
  return {array.data(), static_cast<std::size_t>(count)};
}
std::span<const float> first(const RestoredArray& array, std::int32_t count) {
  return {array.data(), static_cast<std::size_t>(count)};
}

void require_finite(std::span<const float> values, const char* name) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      throw std::invalid_argument(std::string(name) + "[" + std::to_string(i) + "] is not a finite number");
    }
  }
}

void require_complete(const Analysis& analysis) {
  if (analysis.point_count() == 0) throw std::invalid_argument("the analysis is not complete");
}

// Runs a part of the library, turning its failure into an Error.
template <typename Operation>
void with_errors(Operation&& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    // Only RunFailure is translated; std::bad_alloc or std::invalid_argument pass through as they
    // are.
    throw error_of(failure);
  }
}

}  // namespace

Error::Error(Kind kind, std::string class_text, int code, int status, std::string message, std::string block)
    : kind_(kind),
      class_text_(std::move(class_text)),
      code_(code),
      status_(status),
      message_(std::move(message)),
      block_(std::move(block)) {}

Error error_of(const RunFailure& failure) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  write_failure_block(console, failure);
  // The block opens with the CR LF that ends the console's current line.
  std::string block = bytes.text().substr(2);
  constexpr std::string_view PREFIX = "? Error: ";
  std::string message = block.substr(PREFIX.size(), block.find("\r\n") - PREFIX.size());
  switch (failure.kind()) {
    case RunFailure::Kind::io:
      return Error(Error::Kind::io, std::string(failure_class_text(failure.failure_class())), failure.code(),
                   failure.failure_class(), std::move(message), std::move(block));
    case RunFailure::Kind::arithmetic:
      return Error(Error::Kind::arithmetic, {}, failure.code(), 0, std::move(message), std::move(block));
    case RunFailure::Kind::refusal:
      break;
  }
  return Error(Error::Kind::refusal, {}, 0, 0, std::move(message), std::move(block));
}

// Every stage writes the scratch it reads within the same call, so the
// scratch is not filled with zeros first: for a short series that would cost
// more than the analysis itself.
Workspace::Workspace() : scratch_(std::make_unique_for_overwrite<AnalysisScratch>()) {}
Workspace::~Workspace() = default;
Workspace::Workspace(Workspace&&) noexcept = default;
Workspace& Workspace::operator=(Workspace&&) noexcept = default;

AnalysisScratch& workspace_scratch(Workspace& workspace) {
  return *workspace.scratch_;
}

Analysis::Analysis() : data_(std::make_unique<AnalysisData>()) {}
Analysis::~Analysis() = default;
Analysis::Analysis(Analysis&&) noexcept = default;
Analysis& Analysis::operator=(Analysis&&) noexcept = default;

const AnalysisData& analysis_data(const Analysis& analysis) {
  return *analysis.data_;
}
AnalysisData& analysis_data(Analysis& analysis) {
  return *analysis.data_;
}

int Analysis::point_count() const {
  return data_->point_count;
}
int Analysis::smoothing_passes() const {
  return data_->smoothing_passes;
}
int Analysis::level_count() const {
  return data_->level_count;
}
float Analysis::snr() const {
  return data_->snr;
}
float Analysis::minimum() const {
  return data_->minimum_y;
}
float Analysis::t_opt() const {
  return data_->centroids.t_opt;
}
float Analysis::noise_propagation() const {
  return data_->centroids.noise_propagation;
}

Solution Analysis::optimal() const {
  const CentroidResults& c = data_->centroids;
  return {c.extremum_opt, c.error_opt, c.variance_opt, data_->rms_opt, c.entropy_opt};
}

Solution Analysis::symmetric() const {
  const CentroidResults& c = data_->centroids;
  return {c.extremum_sym, c.error_sym, c.variance_sym, data_->rms_sym, c.entropy_sym};
}

std::span<const float> Analysis::series_t() const {
  return first(data_->series_t, data_->point_count);
}
std::span<const float> Analysis::series_x() const {
  return first(data_->series_x, data_->point_count);
}
std::span<const float> Analysis::grid_y() const {
  return first(data_->grid_y, data_->point_count);
}
std::span<const float> Analysis::grid_s() const {
  return first(data_->grid_s, data_->point_count);
}
std::span<const float> Analysis::level_y1() const {
  return first(data_->level_y1, data_->level_count);
}
std::span<const float> Analysis::level_y2() const {
  return first(data_->level_y2, data_->level_count);
}
std::span<const float> Analysis::level_s() const {
  return first(data_->level_s, data_->level_count);
}
std::span<const float> Analysis::level_centroid() const {
  return first(data_->level_centroid, data_->level_count);
}
std::span<const float> Analysis::restored_y() const {
  return first(data_->restored_y, data_->restored_count);
}
std::span<const float> Analysis::restored_s() const {
  return first(data_->restored_s, data_->restored_count);
}

void analyse(std::span<const float> t, std::span<const float> x, Workspace& workspace, Analysis& analysis) {
  AnalysisData& data = analysis_data(analysis);
  clear_analysis(data);
  if (t.size() != x.size()) {
    throw std::invalid_argument("t and x differ in length: " + std::to_string(t.size()) + " and " +
                                std::to_string(x.size()));
  }
  require_finite(t, "t");
  require_finite(x, "x");
  // The refusal names the count as given, up to the largest int.
  const std::int32_t count =
      t.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(t.size());
  with_errors([&] { analyse_series(t.data(), x.data(), count, workspace_scratch(workspace), data); });
}

Series read_series(const std::string& path) {
  Series series;
  with_errors([&] {
    PointArray t;
    PointArray x;
    FileIdentity identity;
    series.count_ = read_series_file(path.c_str(), t, x, identity);
    for (int i = 0; i < series.count_; ++i) {
      series.t_[i] = t(i + 1);
      series.x_[i] = x(i + 1);
    }
  });
  return series;
}

void write_report(std::ostream& out, const Analysis& analysis) {
  require_complete(analysis);
  StreamOutput bytes(out);
  FileRecords records(bytes);
  with_errors([&] { write_report(records, analysis_data(analysis)); });
}

void write_summary(std::ostream& out, const Analysis& analysis) {
  require_complete(analysis);
  StreamOutput bytes(out);
  ConsoleOutput console(bytes);
  with_errors([&] {
    write_summary(console, analysis_data(analysis));
    console.finish_line();
  });
}

}  // namespace kav
