// SPDX-License-Identifier: MIT
// Finding the dips of a long record: where the record falls clearly below its
// own baseline.
//
//   1. Gaps: a step in t longer than GAP_STEPS median steps splits the record
//      into segments; nothing below looks across a gap.
//   2. Baseline: in each segment, the medians of consecutive blocks of
//      `block` points (a last block of fewer than half that joins the one
//      before), then the median of the medians of each block and its two
//      neighbours on either side (five blocks, fewer at the segment's
//      ends), interpolated linearly between the blocks' centres. A dip shorter than about two
//      blocks moves no baseline; a slow drift is followed.
//   3. Noise: sigma = 1.4826 times the median absolute deviation of the
//      residual (x minus the baseline) from its median, a robust scale; as
//      the dips widen it a little, it is measured again without the dips
//      found (the baseline raised by the median residual there, which the
//      blocks holding dips put low)
//      (their feet to feet), and the dips found again, until their count
//      stays (at most four times).
//   4. Candidates: the residual smoothed by a running mean of
//      2 * SMOOTH_HALF_SPAN + 1 points; a run where it lies below
//      -min_depth * sigma / 2 and whose lowest value reaches -min_depth *
//      sigma is a dip. Its depth is minus that lowest value, its bottom
//      where it is reached.
//   5. Feet: from the bottom outwards, the first point where the smoothed
//      residual comes back to -max(TRIM_LEVEL_FRACTION * depth, 2 * its own
//      noise); where a neighbouring dip comes first, the highest point
//      between the two. A foot that would lie beyond the segment's first or
//      last point (the record's end or a gap) is not found: the flank is cut.
//
// The cost is linear in the record's length. t must not decrease.
//
// Example: 2000 points of unit noise about 0 with a box 12 deep from point
// 500 to 529 give one dip, bottom within 500..529, depth about 12.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kav::dips {

inline constexpr double GAP_STEPS = 4.0;
inline constexpr std::size_t SMOOTH_HALF_SPAN = 2;
// The default baseline block: a 64th of the record, within these bounds (a
// block must hold several dips' worth of baseline, and follow a drift).
inline constexpr std::size_t BLOCK_MIN = 256, BLOCK_MAX = 4096;
// The default --min-depth, in noise units: in the dips study
// (docs/accuracy.md) the lowest whose false dips stayed at one in ten
// thousand or fewer at every depth, while it found every dip seven noise
// units deep or more (at 3, one in a thousand was false).
inline constexpr double MIN_DEPTH_DEFAULT = 4.0;

struct DetectionOptions {
  double min_depth = MIN_DEPTH_DEFAULT;  // in units of sigma
  std::size_t block = 0;                 // points per baseline block; 0: the record's length / 64, 256..4096
};

// Why a foot was not found.
enum class Cut { none, record_start, record_end, gap_before, gap_after };

struct FoundDip {
  std::size_t bottom = 0;                    // index of the lowest smoothed residual
  std::size_t foot_begin = 0, foot_end = 0;  // indexes of the feet; a cut flank's: its segment's end
  Cut cut = Cut::none;
  double depth = 0.0;  // baseline minus the smoothed bottom, in x's units
};

struct Segment {
  std::size_t first = 0, last = 0;  // indexes, inclusive
};

struct Detection {
  std::vector<Segment> segments;
  std::vector<double> baseline;  // per point
  std::vector<double> smooth;    // the smoothed residual, per point
  double sigma = 0.0;            // the residual's robust noise
  double smooth_sigma = 0.0;     // the smoothed residual's
  std::size_t block = 0;
  std::vector<FoundDip> dips;  // in time order
};

// The segments between gaps of a record of non-decreasing t.
std::vector<Segment> find_segments(std::span<const double> t);

Detection detect_dips(std::span<const double> t, std::span<const float> x, const DetectionOptions& options);

}  // namespace kav::dips
