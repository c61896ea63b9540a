// SPDX-License-Identifier: MIT
#include "plot/plot_arguments.h"

#include <utility>

namespace kav::plot {

namespace {

// The label option that `argument` starts, if any: its text when given after
// "=", and where the parsed text goes.
std::string* label_option(std::string_view argument, PlotArguments& parsed, std::string_view& inline_text,
                          bool& has_inline_text) {
  for (const auto& [name, label] : {std::pair{std::string_view("--t-label"), &parsed.t_label},
                                    std::pair{std::string_view("--x-label"), &parsed.x_label}}) {
    if (argument == name) {
      has_inline_text = false;
      return label;
    }
    if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
        argument[name.size()] == '=') {
      inline_text = argument.substr(name.size() + 1);
      has_inline_text = true;
      return label;
    }
  }
  return nullptr;
}

}  // namespace

PlotArguments parse_plot_arguments(const std::vector<std::string_view>& arguments) {
  PlotArguments parsed;
  std::vector<std::string_view> names;
  bool options_ended = false;
  bool unknown_option = false;
  std::string* awaiting_label = nullptr;
  for (const std::string_view argument : arguments) {
    if (awaiting_label != nullptr) {
      *awaiting_label = argument;
      awaiting_label = nullptr;
      continue;
    }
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
      std::string_view inline_text;
      bool has_inline_text = false;
      if (std::string* label = label_option(argument, parsed, inline_text, has_inline_text)) {
        if (has_inline_text) {
          *label = inline_text;
        } else {
          awaiting_label = label;
        }
        continue;
      }
      if (argument.size() > 1 && argument.front() == '-') {
        unknown_option = true;
        continue;
      }
    }
    names.push_back(argument);
  }
  if (awaiting_label != nullptr || unknown_option || names.empty() || names.size() > 2) return parsed;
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
