// SPDX-License-Identifier: MIT
#include "plot/plot_arguments.h"

#include <utility>

#include "common/argument_scanner.h"

namespace kav::plot {

namespace {

enum Option : int { t_label, x_label, help, version };

constexpr arguments::OptionRule OPTIONS[] = {
    {t_label, "--t-label", "", arguments::ValueForm::required},
    {x_label, "--x-label", "", arguments::ValueForm::required},
    {help, "--help", "-h", arguments::ValueForm::none, true},
    {version, "--version", "", arguments::ValueForm::none, true},
};

constexpr auto* usage_error = &arguments::refused_line<PlotArguments>;

}  // namespace

PlotArguments parse_plot_arguments(const std::vector<std::string_view>& arguments) {
  const arguments::ScannedArguments scanned = arguments::scan_arguments(arguments, {OPTIONS});
  PlotArguments parsed;
  if (scanned.winner) {
    parsed.action =
        scanned.winner->key == help ? PlotArguments::Action::help : PlotArguments::Action::version;
    return parsed;
  }
  if (scanned.problem) return usage_error(*scanned.problem);
  std::vector<std::string_view> names;
  for (const arguments::ScannedItem& item : scanned.items) {
    if (!item.is_option) {
      names.push_back(item.name);
    } else {
      (item.option.key == t_label ? parsed.t_label : parsed.x_label) = *item.option.value;
    }
  }
  if (names.empty()) return usage_error("no series named");
  if (names.size() > 2) return usage_error("too many names: SERIES and OUT.svg at most");
  parsed.action = PlotArguments::Action::plot;
  parsed.series = names[0];
  parsed.picture = names.size() == 2 ? std::string(names[1]) : default_picture_name(names[0]);
  return parsed;
}

std::string default_picture_name(std::string_view series) {
  const std::size_t slash = series.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  // The last dot may belong to a directory, hence the comparison with base: in "dir.d/run" the dot
  // is at 3 and base is 6, so there is no extension. A dot at base itself, as in ".hidden", does
  // not count either.
  const std::size_t dot = series.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > base;
  if (!has_extension || series.substr(dot) == ".svg") return std::string(series) + ".svg";
  return std::string(series.substr(0, dot)) + ".svg";
}

}  // namespace kav::plot
