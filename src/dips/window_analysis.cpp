// SPDX-License-Identifier: MIT
#include "dips/window_analysis.h"

#include <exception>

#include "assessment/assessment.h"
#include "common/capacity.h"
#include "common/memory_streams.h"
#include "common/whole_file_output.h"
#include "engine/engine.h"

namespace kav::dips {

struct WindowAnalyser::Memory {
  PointArray t;
  PointArray x;
  std::size_t size = 0;
  engine::Workspace workspace;
  engine::Analysis analysis;
  char output_buffer[OUTPUT_BUFFER_SIZE];
  FolderCache report_folder;
};

WindowAnalyser::WindowAnalyser(int bootstrap_replicates, const FileIdentity& record)
    : memory_(std::make_unique<Memory>()), bootstrap_replicates_(bootstrap_replicates), record_(record) {}
WindowAnalyser::~WindowAnalyser() = default;

std::span<const float> WindowAnalyser::t() const {
  return {memory_->t.data(), memory_->size};
}
std::span<const float> WindowAnalyser::x() const {
  return {memory_->x.data(), memory_->size};
}

void WindowAnalyser::analyse(std::string_view series, std::string_view label, const std::string& report_path,
                             batch::SeriesRow& row) {
  Memory& m = *memory_;
  row = batch::SeriesRow{};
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
      file.commit();
    }
    const Solution optimal = m.analysis.optimal();
    const Solution symmetric = m.analysis.symmetric();
    batch::SeriesResults& r = row.results;
    r.point_count = m.analysis.point_count();
    r.t_opt = m.analysis.t_opt();
    r.variance_opt = optimal.variance;
    r.rms_opt = optimal.rms;
    r.entropy_opt = optimal.entropy;
    r.noise_propagation = m.analysis.noise_propagation();
    r.snr = m.analysis.snr();
    r.extremum_opt = optimal.extremum;
    r.error_opt = optimal.error;
    r.extremum_sym = symmetric.extremum;
    r.variance_sym = symmetric.variance;
    r.error_sym = symmetric.error;
    row.ok = true;
    // The list is kept while its items are read.
    const auto warnings = assessment::result_warnings(m.analysis);
    for (const Warning& warning : warnings.items()) row.add_warning(warning.code);
    if (bootstrap_replicates_ > 0) {
      const BootstrapResult spread = assessment::bootstrap(t(), x(), {bootstrap_replicates_, 0}, m.workspace);
      r.sigma_opt = spread.sigma_opt;
      r.sigma_sym = spread.sigma_sym;
      r.has_sigmas = spread.succeeded >= 2;
    }
  } catch (const RunFailure& failure) {
    row.set_failure(failure.code(), failure_message(failure).view());
    const Warning hint = assessment::failure_hint(t(), x(), failure, m.workspace);
    if (!hint.code.empty()) row.add_warning(hint.code);
  } catch (const std::exception& failure) {
    row.set_failure(0, failure.what());
  }
}

}  // namespace kav::dips
