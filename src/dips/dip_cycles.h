// SPDX-License-Identifier: MIT
// The cycles of a run's dips: the period (given, or found from the deep
// dips), each timed dip's cycle number (E for the deep class, E + 0.5 for a
// shallow dip half a period later), the fit over the deep class and each
// dip's residual; and the fit's summary line.
#pragma once

#include <string>

#include "dips/dips_arguments.h"
#include "dips/dips_result.h"

namespace kav::dips {

// Numbers the cycles of result's timed dips and fits the period
// (options.period not none). Under --period auto a dip of the fitted class
// that falls nearer half a period from the fit than a whole one (a shallow
// dip taken for deep where the depths do not separate) is numbered as the
// other phase and left out of a second fit.
void number_cycles(const DipsOptions& options, DipsResult& result);

// "period P ± σP, epoch T0 ± σT0, N dips, χ²/dof X", and with equal weights
// or the quadratic term what they add.
std::string fit_summary(const PeriodFit& fit);

}  // namespace kav::dips
