// SPDX-License-Identifier: MIT
#include "dips/dips_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "kav/types.h"

namespace kav::dips {
namespace {

DipsOptions usage_error(std::string message) {
  DipsOptions options;
  options.action = DipsOptions::Action::usage_error;
  options.usage_message = std::move(message);
  return options;
}

std::optional<double> number_from(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> whole_from(std::string_view text, long low, long high) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || value < low || value > high) return std::nullopt;
  return value;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

}  // namespace

DipsOptions parse_dips_options(const std::vector<std::string_view>& arguments) {
  DipsOptions options;
  std::vector<std::string_view> layout;
  std::vector<std::string_view> names;
  // --help and --version win over everything else before "--".
  for (const std::string_view argument : arguments) {
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") {
      options.action = DipsOptions::Action::help;
      return options;
    }
    if (argument == "--version") {
      options.action = DipsOptions::Action::version;
      return options;
    }
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") break;
    if (argument.size() < 2 || argument.front() != '-') continue;
    std::string_view option = argument;
    std::optional<std::string_view> value;
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    bool layout_value = false;
    if (LayoutOptions::is_layout_option(option, layout_value)) {
      layout.push_back(argument);
      if (layout_value && !value) {
        if (i + 1 == arguments.size()) return usage_error("option " + quoted(option) + " needs a value");
        layout.push_back(arguments[++i]);
      }
      continue;
    }
    static constexpr std::string_view VALUED[] = {"--format",    "--min-depth", "--baseline-block",
                                                  "--period",    "--epoch",     "--fit",
                                                  "--bootstrap", "--reports",   "--picture"};
    if (std::find(std::begin(VALUED), std::end(VALUED), option) == std::end(VALUED)) {
      return usage_error("unknown option " + quoted(option));
    }
    if (!value) {
      if (i + 1 == arguments.size()) return usage_error("option " + quoted(option) + " needs a value");
      value = arguments[++i];
    }
    const auto bad = [&](std::string_view wanted) {
      return usage_error("invalid value " + quoted(*value) + " for " + quoted(option) + ": " +
                         std::string(wanted));
    };
    if (option == "--format") {
      if (*value == "tsv") {
        options.format = TableFormat::tsv;
      } else if (*value == "csv") {
        options.format = TableFormat::csv;
      } else if (*value == "jsonl") {
        options.format = TableFormat::jsonl;
      } else {
        return bad("tsv, csv or jsonl");
      }
    } else if (option == "--min-depth") {
      const std::optional<double> depth = number_from(*value);
      if (!depth || *depth <= 0.0 || *depth > 1e6) return bad("a number of noise units above 0");
      options.min_depth = *depth;
    } else if (option == "--baseline-block") {
      const std::optional<long> block = whole_from(*value, 4, 1000000);
      if (!block) return bad("a number of points from 4 to 1000000");
      options.baseline_block = static_cast<std::size_t>(*block);
    } else if (option == "--period") {
      if (*value == "auto") {
        options.period = DipsOptions::Period::automatic;
      } else {
        const std::optional<double> period = number_from(*value);
        if (!period || *period <= 0.0) return bad("auto or a number above 0");
        options.period = DipsOptions::Period::given;
        options.period_value = *period;
      }
    } else if (option == "--epoch") {
      const std::optional<double> epoch = number_from(*value);
      if (!epoch) return bad("a time");
      options.epoch = *epoch;
    } else if (option == "--fit") {
      if (*value == "linear") {
        options.fit = FitKind::linear;
      } else if (*value == "quadratic") {
        options.fit = FitKind::quadratic;
      } else {
        return bad("linear or quadratic");
      }
    } else if (option == "--bootstrap") {
      const std::optional<long> replicates = whole_from(*value, 1, BOOTSTRAP_REPLICATES_MAX);
      if (!replicates) return bad("a number of replicates from 1 to 100000");
      options.bootstrap = static_cast<int>(*replicates);
    } else if (option == "--reports") {
      if (value->empty()) return bad("a folder");
      options.reports_directory = *value;
    } else {
      if (value->empty()) return bad("a file name");
      options.picture = *value;
    }
  }
  // The names: what is neither an option nor an option's value.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      for (std::size_t k = i + 1; k < arguments.size(); ++k) names.push_back(arguments[k]);
      break;
    }
    if (argument.size() < 2 || argument.front() != '-') {
      names.push_back(argument);
      continue;
    }
    if (argument.find('=') != std::string_view::npos) continue;
    bool layout_value = false;
    const bool valued =
        LayoutOptions::is_layout_option(argument, layout_value) ? layout_value : argument != "--drop-missing";
    if (valued) ++i;
  }
  if (options.epoch && options.period == DipsOptions::Period::none) {
    return usage_error("option '--epoch' needs '--period'");
  }
  if (options.fit == FitKind::quadratic && options.period == DipsOptions::Period::none) {
    return usage_error("option '--fit' needs '--period'");
  }
  if (names.empty()) return usage_error("no record named");
  if (names.size() > 1) return usage_error("one record at a time: " + quoted(names[1]) + " is a second");
  options.record = names[0];
  if (auto problem = options.layout.parse(layout)) return usage_error(*problem);
  return options;
}

}  // namespace kav::dips
