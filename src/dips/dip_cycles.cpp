// SPDX-License-Identifier: MIT
#include "dips/dip_cycles.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace kav::dips {
namespace {

std::string digits(double value, int precision) {
  char text[48];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  return std::string(text, written.ptr);
}

}  // namespace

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

}  // namespace kav::dips
