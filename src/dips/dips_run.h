// SPDX-License-Identifier: MIT
// A run of kav-dips once its options are known: the record read, its dips
// found, each window analysed, the classes, the period fit, the table on
// standard output, the fit's summary on standard error and the picture.
#pragma once

#include <string>
#include <vector>

#include "dips/dip_table.h"
#include "dips/dips_arguments.h"
#include "dips/period_fit.h"

namespace kav::dips {

// What a run found, for the table and the picture.
struct DipsResult {
  std::vector<DipRow> rows;
  std::vector<double> times;               // each dip's absolute To (NaN where it has none)
  std::vector<double> sigmas;              // its sigma_opt (NaN where none)
  std::vector<std::size_t> bottoms;        // index of each dip's bottom in the record
  std::vector<std::size_t> firsts, lasts;  // each window's rows (refused: the dip's bottom)
  PeriodFit fit;
  bool has_period = false;
  double period_used = 0.0, epoch_used = 0.0;  // the cycles' numbering
};

// The text of a name on standard error, control bytes shown escaped.
std::string shown(std::string_view name);

// The run; its exit status (0: every dip timed; 1: a dip refused or failed,
// or the record refused).
int run_dips(const DipsOptions& options);

// The fit's summary line ("period P ± σP, epoch T0 ± σT0, N dips, χ²/dof X").
std::string fit_summary(const PeriodFit& fit);

}  // namespace kav::dips
