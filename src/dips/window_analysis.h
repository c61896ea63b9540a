// SPDX-License-Identifier: MIT
// One dip's window analysed as kav analyses the series file kav-import
// writes for it: the series text read by kav's reader, the stages run
// through the engine, the warnings and (where asked) the bootstrap as
// kav-batch gives them, and the report written whole or not at all as
// kav-batch writes it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/file_identity.h"
#include "common/report_flush.h"
#include "engine/engine.h"

namespace kav::dips {

// What the table shows of one window: kav-batch's result columns.
struct WindowResult {
  bool ok = false;
  int point_count = 0;                                    // n
  std::array<float, engine::REAL_COLUMN_COUNT> values{};  // t_opt .. error_sym, as kav-batch's columns
  float sigma_opt = 0.0f, sigma_sym = 0.0f;
  bool has_sigmas = false;  // the bootstrap ran and at least two replicates succeeded
  std::string status;       // kav-batch's status cell: "ok", or the failure's code and message
  std::string warnings;     // the warning codes (or a failure's hint), blank-separated

  // The value of the result column named `column` ("extremum_opt").
  float value(std::string_view column) const;
  void fail(int code, std::string_view message);
};

class WindowAnalyser {
 public:
  // bootstrap_replicates > 0: each window that succeeds is bootstrapped
  // (seed 0) for the sigma columns. Reports never replace `record`; a new
  // report is noted in `flush` for the one flush at the end (as kav-batch's),
  // and forced to disk itself when there is none.
  WindowAnalyser(int bootstrap_replicates, const FileIdentity& record, ReportFlush* flush = nullptr);
  ~WindowAnalyser();
  WindowAnalyser(const WindowAnalyser&) = delete;
  WindowAnalyser& operator=(const WindowAnalyser&) = delete;

  // Analyses the series file text `series`, naming `label` in its failures,
  // and writes its report at `report_path` unless that is empty.
  void analyse(std::string_view series, std::string_view label, const std::string& report_path,
               WindowResult& result);

 private:
  std::span<const float> t() const;
  std::span<const float> x() const;

  struct Memory;
  std::unique_ptr<Memory> memory_;
  int bootstrap_replicates_;
  FileIdentity record_;
  ReportFlush* flush_;
};

}  // namespace kav::dips
