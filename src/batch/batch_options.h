// SPDX-License-Identifier: MIT
// The command line of kav-batch: the options, the sources of series names in
// the order given, and the usage errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/table_escapes.h"

namespace kav::batch {

using kav::TableFormat;

// Where the series names come from, in command-line order.
struct NameSource {
  enum class Kind {
    name,        // the argument itself is a series name
    list_file,   // a file with one name per line (--files-from FILE)
    list_stdin,  // standard input, one name per line ("-" or --files-from -)
  };
  Kind kind = Kind::name;
  std::string text;  // the name, or the list file's name
};

struct BatchOptions {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  std::string usage_message;  // with usage_error: what is wrong

  TableFormat format = TableFormat::tsv;
  bool write_reports = true;
  std::string reports_directory;  // empty: each report beside its series
  bool quiet = false;
  int jobs = 0;       // 0: the cores available to the process
  int bootstrap = 0;  // replicates of the bootstrap per series (seed 0); 0: no bootstrap
  std::vector<NameSource> sources;
};

// The most threads --jobs accepts (each holds a few hundred KiB of working
// memory), and the most the default takes.
inline constexpr int MAX_JOBS = 256;

// Read as common/argument_scanner.h reads every companion program's line:
// options may stand anywhere among the names; "--" ends them, so that a
// series whose name starts with "-" can be named. A value follows its option
// as the next argument or after "=" (--jobs=4, -j4 for the short form).
// --help and --version, as options, win over everything else on the line;
// any other problem (an unknown option, a missing or bad value, --reports
// with --no-reports, no source of names at all) is a usage error.
BatchOptions parse_batch_options(const std::vector<std::string_view>& arguments);

inline constexpr std::string_view USAGE_TEXT =
    "Usage: kav-batch [OPTION]... SERIES...\n"
    "Analyses every series file as kav does, writes each one's report and prints one\n"
    "table of the results on standard output, a row per series in the order given.\n"
    "A name \"-\" reads further names from standard input, one per line.\n"
    "\n"
    "  --format FORMAT     table format: tsv (default), csv or jsonl\n"
    "  --reports DIR       write the reports into DIR instead of beside each series\n"
    "  --no-reports        write no reports, only the table\n"
    "  --files-from FILE   read further names from FILE, one per line (- for stdin)\n"
    "  -j, --jobs N        analyse on N threads (default: the cores available)\n"
    "      --bootstrap N   add the one-sigma errors sigma_opt and sigma_sym of To and\n"
    "                      To(.5) from a bootstrap of N replicates (1 to 100000)\n"
    "  -q, --quiet         show no progress line\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Exit status: 0 when every series succeeded, 1 when any failed, 2 for a usage\n"
    "error. See kav-batch(1).\n";

}  // namespace kav::batch
