// SPDX-License-Identifier: MIT
// What a run of kav-dips found, for the table and the picture: a row per
// dip in time order, with its time, sigma and window in the record, and the
// period fit.
#pragma once

#include <cstddef>
#include <vector>

#include "dips/dip_table.h"
#include "dips/period_fit.h"

namespace kav::dips {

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

}  // namespace kav::dips
