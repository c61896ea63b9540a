// SPDX-License-Identifier: MIT
// The command line of kav-dips:
//   kav-dips RECORD [OPTION]...
// read by the argument scanner (common/argument_scanner.h: its rules and its
// usage errors) from kav-dips' own table of options and kav-import's table
// of layout and time-stamp options, taken with kav-import's words and
// checks; kav-import's options that choose the rows of one series (--range,
// --every, --first, --around-minimum, --trim-to-dip, --detrend) are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dips/dip_detection.h"
#include "dips/dip_table.h"
#include "dips/record_source.h"

namespace kav::dips {

enum class FitKind { linear, quadratic };

struct DipsOptions {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  std::string usage_message;

  std::string record;
  LayoutOptions layout;
  TableFormat format = TableFormat::tsv;
  int bootstrap = 0;
  std::string reports_directory;  // empty: no reports
  std::string picture;            // empty: no picture
  double min_depth = MIN_DEPTH_DEFAULT;
  std::size_t baseline_block = 0;  // 0: chosen from the record's length
  enum class Period { none, automatic, given };
  Period period = Period::none;
  double period_value = 0.0;
  std::optional<double> epoch;
  FitKind fit = FitKind::linear;
};

DipsOptions parse_dips_options(const std::vector<std::string_view>& arguments);

inline constexpr std::string_view USAGE_TEXT =
    "Usage: kav-dips RECORD [OPTION]...\n"
    "Finds every dip of a long record, times each one as kav times the series that\n"
    "kav-import --range writes for its window, and prints one table, a row per dip,\n"
    "on standard output; with --period, fits the period and gives each dip's residual.\n"
    "\n"
    "  --format FORMAT      table format: tsv (default), csv or jsonl\n"
    "  --min-depth D        a dip is at least D noise units deep (default 4)\n"
    "  --baseline-block N   points per block of the running baseline (default: the\n"
    "                       record's length / 64, from 256 to 4096)\n"
    "  --period P|auto      number the cycles with period P, or with the period found\n"
    "                       from the dips; fit T(E) = T0 + P*E, summary on standard error\n"
    "  --epoch T            the time of cycle 0 (default: the first deep dip)\n"
    "  --fit KIND           linear (default) or quadratic: T0 + P*E + Q*E^2\n"
    "  --bootstrap N        add sigma_opt and sigma_sym from a bootstrap of N\n"
    "                       replicates (1 to 100000); the fit is weighted by sigma_opt\n"
    "  --reports DIR        write each dip's report into DIR\n"
    "  --picture FILE       draw the record, the windows and the residuals as SVG\n"
    "  kav-import's layout options: --delimiter D, --decimal-mark M, --columns T,X,\n"
    "  --skip N, --header-line N, --time-unit U, --date-order O, --drop-missing,\n"
    "  --keep-missing, --time-offset V (each window offset as kav-import offsets a\n"
    "  series)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when every dip was timed, 1 when any was refused or failed or the\n"
    "record was refused, 2 for a usage error. See kav-dips(1).\n";

}  // namespace kav::dips
