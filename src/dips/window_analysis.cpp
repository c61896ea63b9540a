// SPDX-License-Identifier: MIT
#include "dips/window_analysis.h"

#include <exception>

#include "common/capacity.h"
#include "common/memory_streams.h"
#include "common/whole_file_output.h"

namespace kav::dips {

float WindowResult::value(std::string_view column) const {
  for (std::size_t i = 1; i < engine::RESULT_COLUMN_COUNT; ++i) {
    if (engine::RESULT_COLUMNS[i].column == column) return values[i - 1];
  }
  return 0.0f;
}

void WindowResult::fail(int code, std::string_view message) {
  ok = false;
  status = code != 0 ? std::to_string(code) + " " + std::string(message) : std::string(message);
}

struct WindowAnalyser::Memory {
  PointArray t;
  PointArray x;
  std::size_t size = 0;
  engine::Workspace workspace;
  engine::Analysis analysis;
  char output_buffer[OUTPUT_BUFFER_SIZE];
  FolderCache report_folder;
};

WindowAnalyser::WindowAnalyser(int bootstrap_replicates, const FileIdentity& record, ReportFlush* flush)
    : memory_(std::make_unique<Memory>()),
      bootstrap_replicates_(bootstrap_replicates),
      record_(record),
      flush_(flush) {}
WindowAnalyser::~WindowAnalyser() = default;

std::span<const float> WindowAnalyser::t() const {
  return {memory_->t.data(), memory_->size};
}
std::span<const float> WindowAnalyser::x() const {
  return {memory_->x.data(), memory_->size};
}

void WindowAnalyser::analyse(std::string_view series, std::string_view label, const std::string& report_path,
                             WindowResult& result) {
  Memory& m = *memory_;
  result = WindowResult{};
  m.size = 0;
  try {
    // Each window is read from the zeros a fresh kav starts from.
    m.t = PointArray{};
    m.x = PointArray{};
    MemoryInput input(series);
    m.size = static_cast<std::size_t>(engine::read_series(input, LineEnding::crlf, label, m.t, m.x));
    engine::refuse_point_count(static_cast<std::int32_t>(m.size));
    engine::analyse(t(), x(), m.workspace, m.analysis);
    if (!report_path.empty()) {
      WholeFile file(m.output_buffer);
      file.open(report_path, report_path, record_, WholeFile::ExistingFile::replace, {{}, &m.report_folder});
      WholeFileOutput bytes(file);
      FileRecords records(bytes);
      engine::write_report(records, m.analysis);
      file.commit(flush_ != nullptr ? WholeFile::DiskFlush::by_caller : WholeFile::DiskFlush::before_rename);
      if (flush_ != nullptr) flush_->note(file.folder(), file.folder_info());
    }
    result.point_count = engine::RESULT_COLUMNS[0].count(m.analysis);
    for (std::size_t i = 0; i < result.values.size(); ++i) {
      result.values[i] = engine::RESULT_COLUMNS[i + 1].real(m.analysis);
    }
    result.ok = true;
    result.status = "ok";
    // The list is kept while its items are read.
    const Warnings warnings = engine::result_warnings(m.analysis);
    for (const Warning& warning : warnings.items()) {
      if (!result.warnings.empty()) result.warnings.push_back(' ');
      result.warnings.append(warning.code);
    }
    if (bootstrap_replicates_ > 0) {
      const BootstrapResult spread = engine::bootstrap(t(), x(), {bootstrap_replicates_, 0}, m.workspace);
      result.sigma_opt = spread.sigma_opt;
      result.sigma_sym = spread.sigma_sym;
      result.has_sigmas = spread.succeeded >= 2;
    }
  } catch (const RunFailure& failure) {
    result.fail(failure.code(), engine::failure_message(failure).view());
    const Warning hint = engine::failure_hint(t(), x(), failure, m.workspace);
    result.warnings = std::string(hint.code);
  } catch (const std::exception& failure) {
    result.fail(0, failure.what());
  }
}

}  // namespace kav::dips
