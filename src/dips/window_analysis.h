// SPDX-License-Identifier: MIT
// One dip's window analysed as kav analyses the series file kav-import
// writes for it: the series text read by kav's reader, the stages run
// through the engine, the warnings and (where asked) the bootstrap of
// kav-batch, and the report written whole or not at all as kav-batch
// writes it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "batch/series_row.h"
#include "common/file_identity.h"

namespace kav::dips {

class WindowAnalyser {
 public:
  // bootstrap_replicates > 0: each window that succeeds is bootstrapped
  // (seed 0) for the sigma columns. Reports never replace `record`.
  WindowAnalyser(int bootstrap_replicates, const FileIdentity& record);
  ~WindowAnalyser();
  WindowAnalyser(const WindowAnalyser&) = delete;
  WindowAnalyser& operator=(const WindowAnalyser&) = delete;

  // Analyses the series file text `series`, naming `label` in its failures,
  // and writes its report at `report_path` unless that is empty.
  void analyse(std::string_view series, std::string_view label, const std::string& report_path,
               batch::SeriesRow& row);

  // The series as the last analyse() read it.
  std::span<const float> t() const;
  std::span<const float> x() const;

 private:
  struct Memory;
  std::unique_ptr<Memory> memory_;
  int bootstrap_replicates_;
  FileIdentity record_;
};

}  // namespace kav::dips
