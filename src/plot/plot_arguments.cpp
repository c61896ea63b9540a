#include "plot/plot_arguments.h"

namespace kav::plot {

PlotArguments parse_plot_arguments(const std::vector<std::string_view>& arguments) {
  PlotArguments parsed;
  std::vector<std::string_view> names;
  bool options_ended = false;
  bool unknown_option = false;
  for (const std::string_view argument : arguments) {
    if (!options_ended) {
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      if (argument == "-h" || argument == "--help") {
        parsed.action = PlotArguments::Action::help;
        return parsed;
      }
      if (argument == "--version") {
        parsed.action = PlotArguments::Action::version;
        return parsed;
      }
      if (argument.size() > 1 && argument.front() == '-') {
        unknown_option = true;
        continue;
      }
    }
    names.push_back(argument);
  }
  if (unknown_option || names.empty() || names.size() > 2) return parsed;
  parsed.action = PlotArguments::Action::plot;
  parsed.series = names[0];
  parsed.picture = names.size() == 2 ? std::string(names[1]) : default_picture_name(names[0]);
  return parsed;
}

std::string default_picture_name(std::string_view series) {
  const std::size_t slash = series.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = series.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > base;
  if (!has_extension || series.substr(dot) == ".svg") return std::string(series) + ".svg";
  return std::string(series.substr(0, dot)) + ".svg";
}

}  // namespace kav::plot
