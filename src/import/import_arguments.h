// SPDX-License-Identifier: MIT
// The command line of kav-import:
//   kav-import [OPTIONS] TABLE [SERIES]
//   kav-import --check SERIES
//   kav-import --help | -h | --version
// Read as common/argument_scanner.h reads every companion program's line:
// --delimiter D or --delimiter=D, options anywhere among the names, "--"
// ends them; -h, --help and --version win over any usage error. The options
// but --check, --help and --version are import/table_options.h's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/import_options.h"

namespace kav::import {

inline constexpr std::string_view USAGE_TEXT =
    "Usage: kav-import [OPTIONS] TABLE [SERIES]\n"
    "       kav-import --check SERIES\n"
    "Converts a text table (CSV, semicolon-, tab- or blank-separated, or JSON lines;\n"
    "UTF-8 or UTF-16 with a byte-order mark; metadata, header, units and comment\n"
    "lines; quoted cells; decimal commas with semicolons or tabs; ISO 8601 time\n"
    "stamps) into a series file that kav reads: CR LF, one pair t x per line, the\n"
    "numbers copied as written. SERIES defaults to TABLE with the extension .dat.\n"
    "Refuses, with FILE:LINE:COLUMN and no output, whatever kav would misread.\n"
    "  --delimiter D        comma, semicolon, tab or blanks (default: detected)\n"
    "  --columns T,X        the t and x columns, by number from 1 or by header name;\n"
    "                       a date and its time as DATE+TIME (Date+Time, 1+2)\n"
    "                       (default: the first two columns of numbers, an index skipped)\n"
    "  --skip N             skip the first N lines (metadata)\n"
    "  --header-line N      line N names the columns (0: there is no header)\n"
    "  --time-unit U        time stamps as s, min, h or d since the first (default s)\n"
    "  --date-order O       dates written mdy (3/4/2024 is March 4), dmy or ymd\n"
    "  --decimal-mark M     t's and x's decimal mark, point or comma (default: as the\n"
    "                       table tells; the other groups thousands: 1.000 is 1000)\n"
    "  --keep-missing       refuse a row whose t or x is empty, NaN, NA or null\n"
    "                       (default: drop it and count it, up to half the rows;\n"
    "                       --drop-missing: drop them however many)\n"
    "  --range T1:T2        only the rows with T1 <= t <= T2\n"
    "  --every K            only every K-th row\n"
    "  --first N            only the first N rows (kav reads at most 512)\n"
    "  --around-minimum N   only the N rows around the lowest x (after a running median)\n"
    "  --trim-to-dip[=M]    only the rows of the dip, widened by M (default 0.1) times its\n"
    "                       width on each side, at least 32 rows (see man kav-import)\n"
    "  --detrend            x minus a line fitted to the rows beside the dip\n"
    "  --time-offset V      write t - V (add V to To); auto: a round V near the first\n"
    "                       t (default: auto where single precision does not keep t)\n"
    "  --check SERIES  show where kav would misread a series file, or \"ok: N pairs\"\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n"
    "Exit status: 0 done, 1 refused or failed, 2 usage error. See man kav-import.\n";

struct ImportArguments {
  enum class Action { convert, check, help, version, usage_error };
  Action action = Action::usage_error;
  std::string table;   // convert: the table
  std::string series;  // convert: the series file to write; check: the file to check
  ImportOptions options;
  std::string usage_message;  // usage_error: what is wrong
};

ImportArguments parse_import_arguments(const std::vector<std::string_view>& arguments);

// The series file's name when none is given: the table's name with a final
// extension of its last component replaced by ".dat" ("run.csv" gives
// "run.dat"), or with ".dat" appended where there is none ("run", ".hidden");
// a final ".gz" is dropped first ("run.csv.gz" gives "run.dat").
std::string default_series_name(std::string_view table);

}  // namespace kav::import
