// SPDX-License-Identifier: MIT
#include "dips/dip_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "dips/depth_classes.h"

namespace kav::dips {
namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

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

}  // namespace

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

}  // namespace kav::dips
