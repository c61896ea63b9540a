// SPDX-License-Identifier: MIT
#include "dips/dips_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/file_identity.h"
#include "common/shown_name.h"
#include "dips/depth_classes.h"
#include "dips/dip_detection.h"
#include "dips/dip_picture.h"
#include "dips/dip_windows.h"
#include "dips/record_source.h"
#include "dips/window_analysis.h"

namespace kav::dips {
namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

void say(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

std::string digits(double value, int precision) {
  char text[48];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  return std::string(text, written.ptr);
}

std::string cut_reason(const Record& record, const FoundDip& dip, const Segment& segment) {
  switch (dip.cut) {
    case Cut::record_start:
      return "refused: its first flank runs back to the record's start (line " +
             std::to_string(record.line(0)) + "): no foot before the dip";
    case Cut::record_end:
      return "refused: its second flank runs on to the record's end (line " +
             std::to_string(record.line(record.size() - 1)) + "): no foot after the dip";
    case Cut::gap_before:
      return "refused: its first flank runs back to a gap (before t = " +
             std::string(record.t_text(segment.first)) + "): no foot before the dip";
    case Cut::gap_after:
      return "refused: its second flank runs on to a gap (after t = " +
             std::string(record.t_text(segment.last)) + "): no foot after the dip";
    case Cut::none:
      break;
  }
  return "refused";
}

// The report of dip `number`: the record's name without its folder and
// extension, ".dip", the number and ".rep", in the reports folder.
std::string report_path(const std::string& record, const std::string& folder, std::size_t number) {
  if (folder.empty()) return {};
  const std::size_t slash = record.rfind('/');
  std::string stem = record.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  return folder + (folder.back() == '/' ? "" : "/") + stem + ".dip" + std::to_string(number) + ".rep";
}

void number_cycles(const DipsOptions& options, DipsResult& result) {
  // The class the period is fitted over: the deep one, or all where the
  // depths form one group.
  std::vector<std::size_t> members;
  for (std::size_t k = 0; k < result.rows.size(); ++k) {
    if (!std::isnan(result.times[k]) && result.rows[k].depth_class != DepthClass::shallow)
      members.push_back(k);
  }
  std::vector<double> times;
  for (const std::size_t k : members) times.push_back(result.times[k]);
  std::optional<double> period;
  if (options.period == DipsOptions::Period::given) period = options.period_value;
  if (options.period == DipsOptions::Period::automatic) period = estimate_period(times);
  if (!period || times.empty()) return;
  result.has_period = true;
  result.period_used = *period;
  result.epoch_used = options.epoch ? *options.epoch : times.front();
  // The fit: weighted where every member has its bootstrap sigma.
  std::vector<double> cycles, sigmas;
  bool weighted = options.bootstrap > 0;
  for (const std::size_t k : members) {
    cycles.push_back(cycle_of(result.times[k], result.epoch_used, *period, 1.0));
    if (!(result.sigmas[k] > 0.0)) weighted = false;
    sigmas.push_back(result.sigmas[k]);
  }
  if (!weighted) sigmas.clear();
  result.fit = fit_period(times, cycles, sigmas, options.fit == FitKind::quadratic);
  const double period_now = result.fit.fitted ? result.fit.period : *period;
  const double epoch_now = result.fit.fitted ? result.fit.epoch : result.epoch_used;
  for (std::size_t k = 0; k < result.rows.size(); ++k) {
    if (std::isnan(result.times[k])) continue;
    const bool shallow = result.rows[k].depth_class == DepthClass::shallow;
    // Cycles count from the numbering's epoch; the fit's T0 is its time at cycle 0.
    const double cycle = shallow ? cycle_of(result.times[k], epoch_now, period_now, 0.5)
                                 : cycle_of(result.times[k], result.epoch_used, *period, 1.0);
    result.rows[k].cycle = cycle;
    if (result.fit.fitted) result.rows[k].residual = result.times[k] - result.fit.at(cycle);
  }
}

}  // namespace

std::string shown(std::string_view name) {
  std::string text(name.size() * SHOWN_BYTES_PER_BYTE + 1, '\0');
  text.resize(show_name(name, text.data(), text.size()));
  return text;
}

std::string fit_summary(const PeriodFit& fit) {
  std::string line = "period " + digits(fit.period, 12) + " ± " + digits(fit.sigma_period, 2) + ", epoch " +
                     digits(fit.epoch, 15) + " ± " + digits(fit.sigma_epoch, 2) + ", " +
                     std::to_string(fit.dips) + " dips, χ²/dof " + digits(fit.chi2_per_dof, 3);
  if (!fit.weighted) line += " (equal weights: the sigmas from the scatter)";
  if (fit.quadratic) {
    line += ", quadratic term " + digits(fit.change, 6) + " ± " + digits(fit.sigma_change, 2) + " (" +
            digits(fit.sigma_change > 0.0 ? std::fabs(fit.change) / fit.sigma_change : 0.0, 3) + " sigma)";
  }
  return line;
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
  const Detection detection =
      detect_dips(record.t(), record.x(), {options.min_depth, options.baseline_block});

  DipsResult result;
  WindowAnalyser analyser(options.bootstrap, FileIdentity::of(record_info));
  Record::Window window;
  bool all_timed = true;
  for (std::size_t k = 0; k < detection.dips.size(); ++k) {
    const FoundDip& dip = detection.dips[k];
    const Segment& segment = segment_of(detection.segments, dip.bottom);
    DipRow row;
    row.number = k + 1;
    row.depth = dip.depth;
    double time = NONE, sigma = NONE;
    const WindowRows rows = dip_window_rows(record.t(), dip, segment);
    std::size_t first = dip.bottom, last = dip.bottom;
    if (rows.refused) {
      row.result.set_failure(0, cut_reason(record, dip, segment));
      all_timed = false;
    } else {
      record.window(rows.first, rows.last, rows.every, options.layout, window);
      first = window.first;
      last = window.last;
      row.t_from = record.t_text(window.first);
      row.t_to = record.t_text(window.last);
      row.offset = window.offset;
      if (window.problem) {
        row.result.set_failure(0, *window.problem);
      } else {
        analyser.analyse(window.text, "dip " + std::to_string(row.number),
                         report_path(options.record, options.reports_directory, row.number), row.result);
      }
      if (row.result.ok) {
        time = window.offset_value + static_cast<double>(row.result.results.extremum_opt);
        if (row.result.results.has_sigmas) sigma = row.result.results.sigma_opt;
      } else {
        all_timed = false;
      }
    }
    result.rows.push_back(std::move(row));
    result.times.push_back(time);
    result.sigmas.push_back(sigma);
    result.bottoms.push_back(dip.bottom);
    result.firsts.push_back(first);
    result.lasts.push_back(last);
  }
  std::vector<double> depths;
  for (const DipRow& row : result.rows) depths.push_back(row.depth);
  const std::vector<DepthClass> classes = depth_classes(depths);
  for (std::size_t k = 0; k < classes.size(); ++k) result.rows[k].depth_class = classes[k];
  if (options.period != DipsOptions::Period::none) number_cycles(options, result);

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
            write_dips_picture(options.picture, record_info, record, result)) {
      say(stderr, "kav-dips: cannot write " + shown(options.picture) + ": " + *problem + "\n");
      return 1;
    }
  }
  return all_timed ? 0 : 1;
}

}  // namespace kav::dips
