// SPDX-License-Identifier: MIT
// The table of a record's dips, in kav-batch's formats (tsv, csv with CR LF,
// jsonl without a header; common/table_escapes.h) and with its columns (the
// file, the status, engine::RESULT_COLUMNS, the warnings, with the bootstrap
// sigma_opt and sigma_sym), then the dips' own:
//
//   dip       the dip's number, from 1 in time order
//   class     deep or shallow (empty where the depths form one group)
//   cycle     the cycle number E: an integer for the deep class, E + 0.5 for
//             a shallow dip half a period later (empty without a period)
//   t_from    the window, as --range T1:T2 would cut it: the t of its first
//   t_to      and last row as the record writes them
//   depth     the baseline minus the dip's smoothed bottom, in x's units
//   residual  To minus the fitted period's time at the dip's cycle (empty
//             without a period fit)
//
// The file cell holds the record's name. extremum_opt and extremum_sym are
// absolute times: kav's value on the window's series plus the offset
// subtracted from its t, added exactly in decimal. A dip that was refused
// (its flank cut) has the status "refused: ..." and empty result cells.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/table_escapes.h"
#include "dips/depth_classes.h"
#include "dips/window_analysis.h"

namespace kav::dips {

using kav::TableFormat;

inline constexpr std::string_view DIP_COLUMN_NAMES[] = {"dip",  "class", "cycle",   "t_from",
                                                        "t_to", "depth", "residual"};

struct DipRow {
  WindowResult result;
  std::size_t number = 0;
  DepthClass depth_class = DepthClass::none;
  std::optional<double> cycle;
  std::string t_from, t_to;
  double depth = 0.0;
  std::optional<double> residual;
  std::string offset;  // subtracted from the window's t; empty: none
};

class DipTable {
 public:
  DipTable(TableFormat format, bool with_bootstrap) : format_(format), with_bootstrap_(with_bootstrap) {}
  void write_header(std::string& out) const;
  void write_row(std::string_view file, const DipRow& row, std::string& out) const;

 private:
  void append_text(std::string_view text, std::string& out) const;
  void append_separator(std::string& out) const;
  TableFormat format_;
  bool with_bootstrap_;
};

// The shortest decimal text that reads back to `value`.
void append_shortest_double(double value, std::string& out);

}  // namespace kav::dips
