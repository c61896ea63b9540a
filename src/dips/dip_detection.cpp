// SPDX-License-Identifier: MIT
// The detection of dips (dip_detection.h states the rule). Medians come from
// blocks rather than from a running window so that a baseline thousands of
// points wide costs a selection per block, not a sorted window per point.
#include "dips/dip_detection.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kav/types.h"

namespace kav::dips {
namespace {

constexpr double MAD_TO_SIGMA = 1.4826;
constexpr std::size_t BASELINE_NEIGHBOURS = 2;  // blocks on either side of a block
constexpr double FOOT_NOISES = 2.0;
// How often the noise is measured again without the dips found so far.
constexpr int MEASURE_PASSES = 4;

// The lower median of values (reordered).
double lower_median(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double median_of(std::span<const double> values, std::vector<double>& scratch) {
  scratch.assign(values.begin(), values.end());
  return lower_median(scratch);
}

// 1.4826 times the median absolute deviation from the median.
double robust_sigma(std::span<const double> values, std::vector<double>& scratch) {
  if (values.empty()) return 0.0;
  const double centre = median_of(values, scratch);
  for (double& value : scratch) value = std::fabs(value - centre);
  return MAD_TO_SIGMA * lower_median(scratch);
}

void segment_baseline(std::span<const float> x, const Segment& segment, std::size_t block,
                      std::vector<double>& baseline, std::vector<double>& scratch) {
  const std::size_t length = segment.last - segment.first + 1;
  // A last block shorter than half a block joins the one before it: a few
  // points at a segment's end, all of them in a dip, must not be a block.
  const std::size_t blocks = std::max<std::size_t>(1, (length + block / 2) / block);
  std::vector<double> medians(blocks), centres(blocks);
  for (std::size_t j = 0; j < blocks; ++j) {
    const std::size_t begin = segment.first + j * block;
    const std::size_t end = j + 1 == blocks ? segment.last + 1 : begin + block;
    scratch.assign(x.begin() + static_cast<std::ptrdiff_t>(begin),
                   x.begin() + static_cast<std::ptrdiff_t>(end));
    medians[j] = lower_median(scratch);
    centres[j] = 0.5 * static_cast<double>(begin + end - 1);
  }
  std::vector<double> levels(blocks);
  for (std::size_t j = 0; j < blocks; ++j) {
    // Five blocks about this one, fewer at the segment's ends (shifted
    // inwards, they would put a drift's level a block or two off there).
    const std::size_t low = j >= BASELINE_NEIGHBOURS ? j - BASELINE_NEIGHBOURS : 0;
    const std::size_t high = std::min(blocks - 1, j + BASELINE_NEIGHBOURS);
    scratch.assign(medians.begin() + static_cast<std::ptrdiff_t>(low),
                   medians.begin() + static_cast<std::ptrdiff_t>(high + 1));
    levels[j] = lower_median(scratch);
  }
  std::size_t j = 0;
  for (std::size_t i = segment.first; i <= segment.last; ++i) {
    const auto at = static_cast<double>(i);
    while (j + 1 < blocks && centres[j + 1] <= at) ++j;
    if (j + 1 == blocks || at <= centres[0]) {
      baseline[i] = at <= centres[0] ? levels[0] : levels[blocks - 1];
    } else {
      const double share = (at - centres[j]) / (centres[j + 1] - centres[j]);
      baseline[i] = levels[j] + share * (levels[j + 1] - levels[j]);
    }
  }
}

// The running mean over 2 * SMOOTH_HALF_SPAN + 1 points, cut at the segment's ends.
void segment_smooth(std::span<const double> residual, const Segment& segment, std::vector<double>& smooth) {
  const std::size_t first = segment.first, last = segment.last;
  long double sum = 0.0L;
  std::size_t low = first, high = first;  // the window [low, high)
  for (std::size_t i = first; i <= last; ++i) {
    const std::size_t want_low = i >= first + SMOOTH_HALF_SPAN ? i - SMOOTH_HALF_SPAN : first;
    const std::size_t want_high = std::min(last, i + SMOOTH_HALF_SPAN) + 1;
    while (high < want_high) sum += residual[high++];
    while (low < want_low) sum -= residual[low++];
    smooth[i] = static_cast<double>(sum / static_cast<long double>(high - low));
  }
}

struct Run {
  std::size_t first = 0, last = 0, bottom = 0;
};

// Step 4 and 5 on the smoothed residual, with the noise in `detection`.
std::vector<FoundDip> find_dips(const DetectionOptions& options, const Detection& detection,
                                const std::vector<double>& smooth) {
  std::vector<FoundDip> dips;
  const std::size_t n = smooth.size();
  const double half_threshold = -0.5 * options.min_depth * detection.sigma;
  const double threshold = -options.min_depth * detection.sigma;
  for (const Segment& segment : detection.segments) {
    // Runs below half the threshold, joined across breaks shorter than the
    // smoothing's span (noise splitting one dip).
    std::vector<Run> runs;
    for (std::size_t i = segment.first; i <= segment.last; ++i) {
      if (!(smooth[i] < half_threshold)) continue;
      if (!runs.empty() && i - runs.back().last <= 2 * SMOOTH_HALF_SPAN + 1) {
        Run& run = runs.back();
        run.last = i;
        if (smooth[i] < smooth[run.bottom]) run.bottom = i;
      } else {
        runs.push_back({i, i, i});
      }
    }
    std::size_t previous_bottom = segment.first;
    bool has_previous = false;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const Run& run = runs[k];
      if (!(smooth[run.bottom] <= threshold)) continue;
      FoundDip dip;
      dip.bottom = run.bottom;
      dip.depth = -smooth[run.bottom];
      const double level = -std::max(static_cast<double>(TRIM_LEVEL_FRACTION) * dip.depth,
                                     FOOT_NOISES * detection.smooth_sigma);
      // The first flank.
      std::size_t i = run.bottom;
      while (i > previous_bottom && smooth[i] < level) --i;
      if (smooth[i] >= level) {
        dip.foot_begin = i;
      } else if (has_previous) {
        dip.foot_begin = static_cast<std::size_t>(
            std::max_element(smooth.begin() + static_cast<std::ptrdiff_t>(previous_bottom),
                             smooth.begin() + static_cast<std::ptrdiff_t>(run.bottom + 1)) -
            smooth.begin());
      } else {
        dip.cut = segment.first == 0 ? Cut::record_start : Cut::gap_before;
        dip.foot_begin = segment.first;
      }
      // The second flank, up to the next dip's run.
      std::size_t next_bottom = segment.last;
      bool has_next = false;
      for (std::size_t m = k + 1; m < runs.size(); ++m) {
        if (smooth[runs[m].bottom] <= threshold) {
          next_bottom = runs[m].bottom;
          has_next = true;
          break;
        }
      }
      i = run.bottom;
      while (i < next_bottom && smooth[i] < level) ++i;
      if (smooth[i] >= level) {
        dip.foot_end = i;
      } else if (has_next) {
        dip.foot_end = static_cast<std::size_t>(
            std::max_element(smooth.begin() + static_cast<std::ptrdiff_t>(run.bottom),
                             smooth.begin() + static_cast<std::ptrdiff_t>(next_bottom + 1)) -
            smooth.begin());
      } else {
        if (dip.cut == Cut::none) dip.cut = segment.last + 1 == n ? Cut::record_end : Cut::gap_after;
        dip.foot_end = segment.last;
      }
      dips.push_back(dip);
      previous_bottom = run.bottom;
      has_previous = true;
    }
  }
  return dips;
}

}  // namespace

std::vector<Segment> find_segments(std::span<const double> t) {
  std::vector<Segment> segments;
  if (t.empty()) return segments;
  std::vector<double> steps;
  steps.reserve(t.size());
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] < t[i - 1]) throw std::invalid_argument("t decreases at row " + std::to_string(i + 1));
    if (t[i] > t[i - 1]) steps.push_back(t[i] - t[i - 1]);
  }
  const double median_step = steps.empty() ? 0.0 : lower_median(steps);
  Segment current{0, 0};
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (median_step > 0.0 && t[i] - t[i - 1] > GAP_STEPS * median_step) {
      current.last = i - 1;
      segments.push_back(current);
      current.first = i;
    }
  }
  current.last = t.size() - 1;
  segments.push_back(current);
  return segments;
}

Detection detect_dips(std::span<const double> t, std::span<const float> x, const DetectionOptions& options) {
  if (t.size() != x.size()) throw std::invalid_argument("t and x must have the same length");
  Detection result;
  const std::size_t n = t.size();
  result.segments = find_segments(t);
  result.block = options.block > 0 ? options.block : std::clamp<std::size_t>(n / 64, BLOCK_MIN, BLOCK_MAX);
  result.baseline.assign(n, 0.0);
  std::vector<double> scratch;
  for (const Segment& segment : result.segments)
    segment_baseline(x, segment, result.block, result.baseline, scratch);

  std::vector<double> residual(n), smooth(n);
  for (std::size_t i = 0; i < n; ++i) residual[i] = static_cast<double>(x[i]) - result.baseline[i];
  for (const Segment& segment : result.segments) segment_smooth(residual, segment, smooth);
  result.sigma = robust_sigma(residual, scratch);
  result.smooth_sigma = robust_sigma(smooth, scratch);
  // A record without noise: the scale of its largest excursion stands in,
  // so that rounding never counts as a dip.
  double largest = 0.0;
  for (const double value : residual) largest = std::max(largest, std::fabs(value));
  const double floor = 1e-6 * largest;
  result.sigma = std::max(result.sigma, floor);
  result.smooth_sigma = std::max(result.smooth_sigma, floor);
  if (largest == 0.0) {
    result.smooth = std::move(smooth);
    return result;
  }

  result.dips = find_dips(options, result, smooth);
  // The dips themselves widen that scale (a tenth of the points in dips ten
  // sigma deep widens it by a fifth): once they are found, the noise is
  // measured again without them, and they are looked for again, until no
  // more are found (shallow dips come out once the deep ones are set aside).
  for (int pass = 0; pass < MEASURE_PASSES && !result.dips.empty(); ++pass) {
    std::vector<char> in_dip(n, 0);
    for (const FoundDip& dip : result.dips) {
      for (std::size_t i = dip.foot_begin; i <= dip.foot_end; ++i) in_dip[i] = 1;
    }
    std::vector<double> outside, outside_smooth;
    for (std::size_t i = 0; i < n; ++i) {
      if (in_dip[i] != 0) continue;
      outside.push_back(residual[i]);
      outside_smooth.push_back(smooth[i]);
    }
    if (outside.size() * 2 < n) break;
    // The blocks' medians lie a little below the baseline where a block
    // holds dips (a third of a block in dips puts it half a sigma low): the
    // points outside the dips give the level the baseline misses.
    const double level = median_of(outside, scratch);
    for (std::size_t i = 0; i < n; ++i) {
      result.baseline[i] += level;
      residual[i] -= level;
      smooth[i] -= level;
    }
    for (double& value : outside) value -= level;
    for (double& value : outside_smooth) value -= level;
    result.sigma = std::max(robust_sigma(outside, scratch), floor);
    result.smooth_sigma = std::max(robust_sigma(outside_smooth, scratch), floor);
    const std::size_t found = result.dips.size();
    result.dips = find_dips(options, result, smooth);
    if (result.dips.size() == found) break;
  }
  result.smooth = std::move(smooth);
  return result;
}

}  // namespace kav::dips
