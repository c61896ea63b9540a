// SPDX-License-Identifier: MIT
#include "dips/dips_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/argument_scanner.h"
#include "engine/table_import.h"
#include "kav/types.h"

namespace kav::dips {
namespace {

enum Option : int {
  format,
  min_depth,
  baseline_block,
  period,
  epoch,
  fit,
  bootstrap,
  reports,
  picture,
  help,
  version,
};

using arguments::ValueForm;
constexpr arguments::OptionRule OPTIONS[] = {
    {format, "--format", "", ValueForm::required},
    {min_depth, "--min-depth", "", ValueForm::required},
    {baseline_block, "--baseline-block", "", ValueForm::required},
    {period, "--period", "", ValueForm::required},
    {epoch, "--epoch", "", ValueForm::required},
    {fit, "--fit", "", ValueForm::required},
    {bootstrap, "--bootstrap", "", ValueForm::required},
    {reports, "--reports", "", ValueForm::required},
    {picture, "--picture", "", ValueForm::required},
    {help, "--help", "-h", ValueForm::none, true},
    {version, "--version", "", ValueForm::none, true},
};
// The tables in the order given to the scanner.
constexpr std::size_t OWN_TABLE = 0;

// kav-import's options that choose the rows of one series: kav-dips cuts
// each dip's window itself.
constexpr std::string_view ROW_CHOICES[] = {"--range",          "--every",       "--first",
                                            "--around-minimum", "--trim-to-dip", "--detrend"};

constexpr auto* usage_error = &arguments::refused_line<DipsOptions>;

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

// One of kav-dips' own options into `options`; what is wrong with its value, or "".
std::string apply_own_option(const arguments::ScannedOption& option, DipsOptions& options) {
  const std::string_view value = option.value.value_or(std::string_view());
  const auto takes = [&](std::string_view what) { return arguments::option_value_problem(option, what); };
  switch (option.key) {
    case format:
      if (const std::optional<TableFormat> named = table_format_from(value)) {
        options.format = *named;
        return {};
      }
      return takes("tsv, csv or jsonl");
    case min_depth: {
      const std::optional<double> depth = number_from(value);
      if (!depth || *depth <= 0.0 || *depth > 1e6) return takes("a number of noise units above 0");
      options.min_depth = *depth;
      return {};
    }
    case baseline_block: {
      const std::optional<long> block = whole_from(value, 4, 1000000);
      if (!block) return takes("a number of points from 4 to 1000000");
      options.baseline_block = static_cast<std::size_t>(*block);
      return {};
    }
    case period:
      if (value == "auto") {
        options.period = DipsOptions::Period::automatic;
      } else if (const std::optional<double> given = number_from(value); given && *given > 0.0) {
        options.period = DipsOptions::Period::given;
        options.period_value = *given;
      } else {
        return takes("auto or a number above 0");
      }
      return {};
    case epoch: {
      const std::optional<double> time = number_from(value);
      if (!time) return takes("a time");
      options.epoch = *time;
      return {};
    }
    case fit:
      if (value == "linear") {
        options.fit = FitKind::linear;
      } else if (value == "quadratic") {
        options.fit = FitKind::quadratic;
      } else {
        return takes("linear or quadratic");
      }
      return {};
    case bootstrap: {
      const std::optional<long> replicates = whole_from(value, 1, BOOTSTRAP_REPLICATES_MAX);
      if (!replicates) return takes("a number of replicates from 1 to 100000");
      options.bootstrap = static_cast<int>(*replicates);
      return {};
    }
    case reports:
      if (value.empty()) return takes("a folder");
      options.reports_directory = value;
      return {};
    case picture:
      if (value.empty()) return takes("a file name");
      options.picture = value;
      return {};
    default:
      return {};
  }
}

}  // namespace

DipsOptions parse_dips_options(const std::vector<std::string_view>& arguments) {
  const arguments::ScannedArguments scanned =
      arguments::scan_arguments(arguments, {OPTIONS, import::table_options()});
  DipsOptions options;
  if (scanned.winner) {
    options.action = scanned.winner->key == help ? DipsOptions::Action::help : DipsOptions::Action::version;
    return options;
  }
  if (scanned.problem) return usage_error(*scanned.problem);
  std::vector<std::string_view> names;
  import::ImportOptions layout;
  for (const arguments::ScannedItem& item : scanned.items) {
    if (!item.is_option) {
      names.push_back(item.name);
      continue;
    }
    const arguments::ScannedOption& option = item.option;
    if (option.table == OWN_TABLE) {
      if (std::string problem = apply_own_option(option, options); !problem.empty()) {
        return usage_error(std::move(problem));
      }
      continue;
    }
    if (std::find(std::begin(ROW_CHOICES), std::end(ROW_CHOICES), option.spelled) != std::end(ROW_CHOICES)) {
      return usage_error("option '" + std::string(option.spelled) +
                         "' chooses the rows of one series: kav-dips cuts each dip's window itself");
    }
    if (std::string problem = import::apply_table_option(option, layout); !problem.empty()) {
      return usage_error(std::move(problem));
    }
  }
  if (std::string clash = import::table_options_clash(layout); !clash.empty())
    return usage_error(std::move(clash));
  if (options.epoch && options.period == DipsOptions::Period::none) {
    return usage_error("option '--epoch' needs '--period'");
  }
  if (options.fit == FitKind::quadratic && options.period == DipsOptions::Period::none) {
    return usage_error("option '--fit' needs '--period'");
  }
  if (names.empty()) return usage_error("no record named");
  if (names.size() > 1)
    return usage_error("one record at a time: '" + std::string(names[1]) + "' is a second");
  options.record = names[0];
  options.layout.take(layout);
  return options;
}

}  // namespace kav::dips
