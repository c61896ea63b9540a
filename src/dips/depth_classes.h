// SPDX-License-Identifier: MIT
// Two depths alternating: where the dips' depths fall into two groups that
// separate clearly, each dip is of the deep or the shallow class.
//
// The depths are split into the two groups (of at least CLASS_MEMBERS_MIN
// dips each) that leave the least variance within them; the split holds when
// the deep group's mean depth is at least CLASS_RATIO times the shallow
// group's, the two means lie at least CLASS_SEPARATION pooled standard
// deviations apart, and neither group itself splits so (three groups are
// not two). Otherwise there is one class, and no dip is said to be either.
//
// Example: depths {10, 11, 10.5, 4, 4.2} split between 4.2 and 10: three deep
// and two shallow; {10, 10.5, 11, 3} do not (the best split, {3, 10} and
// {10.5, 11}, leaves the shallow group as wide as the gap).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kav::dips {

inline constexpr double CLASS_RATIO = 1.5;
inline constexpr std::size_t CLASS_MEMBERS_MIN = 2;
inline constexpr double CLASS_SEPARATION = 3.0;

enum class DepthClass { none, deep, shallow };

// One class per depth (all none where the groups do not separate). Depths
// must be positive.
std::vector<DepthClass> depth_classes(std::span<const double> depths);

}  // namespace kav::dips
