// SPDX-License-Identifier: MIT
#include "dips/dips_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/file_identity.h"
#include "common/report_flush.h"
#include "common/shown_name.h"
#include "dips/dip_cycles.h"
#include "dips/dip_detection.h"
#include "dips/dip_picture.h"
#include "dips/dip_table.h"
#include "dips/dip_timing.h"
#include "dips/record_source.h"
#include "dips/window_analysis.h"

namespace kav::dips {
namespace {

void say(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

std::string shown(std::string_view name) {
  std::string text;
  append_shown_name(name, text);
  return text;
}

int run_dips(const DipsOptions& options) {
  struct stat record_info {};
  if (::stat(options.record.c_str(), &record_info) != 0) {
    say(stderr, "kav-dips: cannot open " + shown(options.record) + ": " + std::strerror(errno) + "\n");
    return 1;
  }
  if (!options.reports_directory.empty()) {
    struct stat info {};
    if (::stat(options.reports_directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      say(stderr, "kav-dips: --reports " + shown(options.reports_directory) + ": not a folder\n");
      return 1;
    }
  }
  Record record;
  if (const std::optional<std::string> problem = record.read(options.record, options.layout)) {
    say(stderr, "kav-dips: " + shown(*problem) + "\n");
    return 1;
  }
  if (record.size() < 3) {
    say(stderr, "kav-dips: " + shown(options.record) + ": fewer than 3 rows\n");
    return 1;
  }
  if (options.period == DipsOptions::Period::given) {
    // A window per predicted time: no more of them than the record has rows,
    // and cycle numbers that a double still counts in halves.
    const double span = record.t().back() - record.t().front();
    const double epoch = options.epoch.value_or(record.t().front());
    const double farthest =
        std::max(std::fabs(record.t().front() - epoch), std::fabs(record.t().back() - epoch)) /
        options.period_value;
    if (!(span / options.period_value <= static_cast<double>(record.size())) || !(farthest < 1e15)) {
      std::string given;
      append_shortest_double(options.period_value, given);
      if (options.epoch) {
        given += " with --epoch ";
        append_shortest_double(*options.epoch, given);
      }
      say(stderr, "kav-dips: --period " + given +
                      " predicts more dips than the record has rows, or cycle numbers beyond 10^15: a period "
                      "of the record's own scale is needed\n");
      return 1;
    }
  }
  const Detection detection =
      detect_dips(record.t(), record.x(), {options.min_depth, options.baseline_block});

  const std::string& folder = options.reports_directory;
  DipsResult result;
  ReportFlush report_flush;
  WindowAnalyser analyser(options.bootstrap, FileIdentity::of(record_info), &report_flush);
  bool all_timed = true;
  if (options.period != DipsOptions::Period::given) {
    for (std::size_t k = 0; k < detection.dips.size(); ++k) {
      const FoundDip& dip = detection.dips[k];
      const Segment& segment = segment_of(detection.segments, dip.bottom);
      const WindowRows rows = dip_window_rows(record.t(), dip, segment);
      all_timed &= time_dip(record, options, analyser, rows, cut_reason(record, dip.cut, segment),
                            report_path(options.record, folder, k + 1), dip.depth, dip.bottom, result);
    }
    classify(result);
    if (options.period == DipsOptions::Period::automatic) number_cycles(options, result);
  } else {
    // The dips found tell the windows' widths, the classes and the epoch;
    // the windows are then those the period predicts.
    DipsResult found;
    WindowAnalyser quick(0, FileIdentity::of(record_info));
    for (const FoundDip& dip : detection.dips) {
      const Segment& segment = segment_of(detection.segments, dip.bottom);
      time_dip(record, options, quick, dip_window_rows(record.t(), dip, segment), "", "", dip.depth,
               dip.bottom, found);
    }
    classify(found);
    all_timed = predicted_dips(record, options, detection, found, analyser, result);
    number_cycles(options, result);
  }

  // The new reports reach the disk together, with one flush of their filesystem.
  if (const int error = report_flush.flush_all(); error != 0) {
    say(stderr, "kav-dips: cannot flush the reports to disk: " + std::string(std::strerror(error)) + "\n");
    all_timed = false;
  }
  const DipTable table(options.format, options.bootstrap > 0);
  std::string out;
  table.write_header(out);
  for (const DipRow& row : result.rows) table.write_row(options.record, row, out);
  say(stdout, out);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    say(stderr, "kav-dips: cannot write standard output: " + std::string(std::strerror(errno)) + "\n");
    return 1;
  }
  std::string summary = "kav-dips: " + shown(options.record) + ": " + std::to_string(result.rows.size()) +
                        (result.rows.size() == 1 ? " dip" : " dips");
  say(stderr, summary + "\n");
  if (options.period != DipsOptions::Period::none) {
    if (result.fit.fitted) {
      say(stderr, fit_summary(result.fit) + "\n");
    } else {
      say(stderr, "kav-dips: no period fit: fewer timed dips than the fit has terms, plus one\n");
    }
  }
  if (!options.picture.empty()) {
    if (const std::optional<std::string> problem =
            write_dips_picture(options.picture, options.record, record_info, record, result)) {
      say(stderr, "kav-dips: cannot write " + shown(options.picture) + ": " + *problem + "\n");
      return 1;
    }
  }
  return all_timed ? 0 : 1;
}

}  // namespace kav::dips
