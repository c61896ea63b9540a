// SPDX-License-Identifier: MIT
#include "dips/dips_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::string cut_reason(const Record& record, Cut cut, const Segment& segment) {
  switch (cut) {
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
    // Windows placed by the period carry their cycle already.
    const std::optional<double> placed = result.rows[k].cycle;
    cycles.push_back(placed ? *placed : cycle_of(result.times[k], result.epoch_used, *period, 1.0));
    if (!(result.sigmas[k] > 0.0)) weighted = false;
    sigmas.push_back(result.sigmas[k]);
  }
  if (!weighted) sigmas.clear();
  result.fit = fit_period(times, cycles, sigmas, options.fit == FitKind::quadratic);
  // A dip of the fitted class that falls nearer half a period from the fit
  // than a whole one (a shallow dip taken for deep where the depths do not
  // separate) is numbered as the other phase and left out of a second fit.
  if (result.fit.fitted && options.period == DipsOptions::Period::automatic) {
    std::vector<double> kept_times, kept_cycles, kept_sigmas;
    for (std::size_t j = 0; j < members.size(); ++j) {
      const double phase = (times[j] - result.fit.at(cycles[j])) / result.fit.period;
      if (std::fabs(phase) > 0.25) {
        result.rows[members[j]].cycle = cycle_of(times[j], result.fit.epoch, result.fit.period, 0.5);
        continue;
      }
      kept_times.push_back(times[j]);
      kept_cycles.push_back(cycles[j]);
      if (!sigmas.empty()) kept_sigmas.push_back(sigmas[j]);
    }
    if (kept_times.size() < times.size()) {
      result.fit = fit_period(kept_times, kept_cycles, kept_sigmas, options.fit == FitKind::quadratic);
    }
  }
  const double period_now = result.fit.fitted ? result.fit.period : *period;
  const double epoch_now = result.fit.fitted ? result.fit.epoch : result.epoch_used;
  for (std::size_t k = 0; k < result.rows.size(); ++k) {
    if (std::isnan(result.times[k])) continue;
    const bool shallow = result.rows[k].depth_class == DepthClass::shallow;
    // Cycles count from the numbering's epoch; the fit's T0 is its time at cycle 0.
    const double cycle = result.rows[k].cycle ? *result.rows[k].cycle
                         : shallow            ? cycle_of(result.times[k], epoch_now, period_now, 0.5)
                                              : cycle_of(result.times[k], result.epoch_used, *period, 1.0);
    result.rows[k].cycle = cycle;
    if (result.fit.fitted) result.rows[k].residual = result.times[k] - result.fit.at(cycle);
  }
}

// Times one window into the result's next row; false when the dip was
// refused or its analysis failed.
bool time_dip(const Record& record, const DipsOptions& options, WindowAnalyser& analyser,
              const WindowRows& rows, const std::string& refusal, const std::string& report, double depth,
              std::size_t bottom, DipsResult& result) {
  DipRow row;
  row.number = result.rows.size() + 1;
  row.depth = depth;
  double time = NONE, sigma = NONE;
  std::size_t first = bottom, last = bottom;
  if (rows.refused) {
    row.result.fail(0, refusal);
  } else {
    Record::Window window;
    record.window(rows.first, rows.last, rows.every, options.layout, window);
    first = window.first;
    last = window.last;
    row.t_from = record.t_text(window.first);
    row.t_to = record.t_text(window.last);
    row.offset = window.offset;
    if (window.problem) {
      row.result.fail(0, *window.problem);
    } else {
      analyser.analyse(window.text, "dip " + std::to_string(row.number), report, row.result);
    }
    if (row.result.ok) {
      time = window.offset_value + static_cast<double>(row.result.value("extremum_opt"));
      if (row.result.has_sigmas) sigma = row.result.sigma_opt;
    }
  }
  const bool timed = row.result.ok;
  result.rows.push_back(std::move(row));
  result.times.push_back(time);
  result.sigmas.push_back(sigma);
  result.bottoms.push_back(bottom);
  result.firsts.push_back(first);
  result.lasts.push_back(last);
  return timed;
}

// The classes of the dips that have a window: a refused dip's depth is
// that of a cut dip, which would make a group of its own.
void classify(DipsResult& result) {
  std::vector<double> depths;
  std::vector<std::size_t> windowed;
  for (std::size_t k = 0; k < result.rows.size(); ++k) {
    if (result.rows[k].t_from.empty()) continue;
    depths.push_back(result.rows[k].depth);
    windowed.push_back(k);
  }
  const std::vector<DepthClass> classes = depth_classes(depths);
  for (std::size_t j = 0; j < classes.size(); ++j) result.rows[windowed[j]].depth_class = classes[j];
}

// Half the median width of the windows of one class that were timed.
std::optional<double> half_width(const Record& record, const DipsResult& found, DepthClass depth_class) {
  std::vector<double> widths;
  for (std::size_t k = 0; k < found.rows.size(); ++k) {
    if (found.rows[k].depth_class != depth_class || std::isnan(found.times[k])) continue;
    widths.push_back(record.t()[found.lasts[k]] - record.t()[found.firsts[k]]);
  }
  if (widths.empty()) return std::nullopt;
  const auto middle = widths.begin() + static_cast<std::ptrdiff_t>((widths.size() - 1) / 2);
  std::nth_element(widths.begin(), middle, widths.end());
  return *middle / 2.0;
}

// --period P: a window at every predicted time within the record (and half
// a period later where the dips found hold a shallow class), as wide as the
// median window found of its class (an eighth of the period where none was).
bool predicted_dips(const Record& record, const DipsOptions& options, const Detection& detection,
                    const DipsResult& found, WindowAnalyser& analyser, DipsResult& result) {
  const double period = options.period_value;
  double epoch = record.t().front();
  for (std::size_t k = 0; k < found.rows.size() && !options.epoch; ++k) {
    if (found.rows[k].depth_class != DepthClass::shallow && !std::isnan(found.times[k])) {
      epoch = found.times[k];
      break;
    }
  }
  if (options.epoch) epoch = *options.epoch;
  const bool two_classes = std::any_of(found.rows.begin(), found.rows.end(), [](const DipRow& row) {
    return row.depth_class == DepthClass::shallow;
  });
  const DepthClass deep = two_classes ? DepthClass::deep : DepthClass::none;
  const double deep_half = half_width(record, found, deep).value_or(period / 8.0);
  const double shallow_half = half_width(record, found, DepthClass::shallow).value_or(deep_half);
  const std::span<const double> t = record.t();
  const double first_cycle = std::ceil((t.front() - epoch) / period - 0.5);
  const double last_cycle = std::floor((t.back() - epoch) / period);
  // Counted, not stepped: at a cycle number beyond 2^52 a step of a half
  // would change nothing.
  const double halves = std::floor(2.0 * (last_cycle - first_cycle)) + 1.0;
  bool all_timed = true;
  for (double k = 0.0; k < halves; k += 1.0) {
    const double cycle = first_cycle + 0.5 * k;
    const bool shallow = cycle != std::floor(cycle);
    if (shallow && !two_classes) continue;
    const double centre = epoch + cycle * period;
    if (centre < t.front() || centre > t.back()) continue;
    Cut cut = Cut::none;
    const WindowRows rows =
        predicted_window_rows(t, centre, shallow ? shallow_half : deep_half, detection.segments, cut);
    double depth = 0.0;
    std::size_t bottom = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), centre) - t.begin());
    bottom = std::min(bottom, t.size() - 1);
    if (!rows.refused) {
      for (std::size_t i = rows.first; i <= rows.last; ++i) {
        if (-detection.smooth[i] > depth) {
          depth = -detection.smooth[i];
          bottom = i;
        }
      }
    }
    const std::string refusal = std::string("refused: its predicted window runs ") +
                                (cut == Cut::record_start ? "back past the record's start"
                                 : cut == Cut::record_end ? "on past the record's end"
                                                          : "into a gap");
    all_timed &= time_dip(record, options, analyser, rows, refusal,
                          report_path(options.record, options.reports_directory, result.rows.size() + 1),
                          depth, bottom, result);
    result.rows.back().depth_class = shallow ? DepthClass::shallow : deep;
    result.rows.back().cycle = cycle;
  }
  return all_timed;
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
