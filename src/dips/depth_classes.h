// SPDX-License-Identifier: MIT
// Two depths alternating: where the dips' depths fall into two groups that
// separate clearly, each dip is of the deep or the shallow class.
//
// The depths in increasing order are split where one is the most times the
// one below it; the split holds when that ratio is at least CLASS_RATIO and
// each group has at least CLASS_MEMBERS_MIN dips. Otherwise there is one
// class, and no dip is said to be either.
//
// Example: depths {10, 11, 10.5, 4, 4.2} split between 4.2 and 10: three deep
// and two shallow.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kav::dips {

inline constexpr double CLASS_RATIO = 1.5;
inline constexpr std::size_t CLASS_MEMBERS_MIN = 2;

enum class DepthClass { none, deep, shallow };

// One class per depth (all none where the groups do not separate). Depths
// must be positive.
std::vector<DepthClass> depth_classes(std::span<const double> depths);

}  // namespace kav::dips
