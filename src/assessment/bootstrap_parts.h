// SPDX-License-Identifier: MIT
// The stages of the residual bootstrap (residual_bootstrap.cpp), each
// checkable on its own: what the smoothing does to a noise's variance, the
// block length, and the drawing of one replicate's residuals in blocks.
#pragma once

#include <cstddef>
#include <span>

#include "assessment/random_stream.h"

namespace kav::assessment {

// The variance of the residuals that `passes` three-point averages leave of
// an AR(1) noise of unit variance and lag-one correlation phi.
double residual_variance_ratio(int passes, double phi);

// Samples a block for an AR(1) noise of lag-one correlation phi in a series
// of n: 1 for phi <= 0, at most max(1, n / 4).
int block_length(double phi, std::size_t n);

// One replicate: out[i] = model[i] + residuals[start + j] for i = b + j, the
// blocks of `block` samples laid from b = 0 on, each start drawn uniformly
// from 0..n - block by `random`, the last block cut at n. False where a
// value passes the float range (it is saturated in out).
bool draw_blocks(std::span<const float> model, std::span<const float> residuals, std::size_t block,
                 RandomStream& random, std::span<float> out);

// The share of (To - To(.5))^2 that the bootstrap counts as systematic: what
// exceeds SYSTEMATIC_SIGNIFICANCE times the replicates' variance of it.
inline constexpr long double SYSTEMATIC_SIGNIFICANCE = 4.0L;
long double systematic_variance(long double seen_gap, long double gap_variance);

}  // namespace kav::assessment
