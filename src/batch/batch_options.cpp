// SPDX-License-Identifier: MIT
#include "batch/batch_options.h"

#include <charconv>
#include <string>
#include <utility>

#include "common/argument_scanner.h"
#include "kav/types.h"

namespace kav::batch {
namespace {

enum Option : int { format, reports, no_reports, files_from, jobs, bootstrap, quiet, help, version };

using arguments::ValueForm;
constexpr arguments::OptionRule OPTIONS[] = {
    {format, "--format", "", ValueForm::required},     {reports, "--reports", "", ValueForm::required},
    {no_reports, "--no-reports", "", ValueForm::none}, {files_from, "--files-from", "", ValueForm::required},
    {jobs, "--jobs", "-j", ValueForm::required},       {bootstrap, "--bootstrap", "", ValueForm::required},
    {quiet, "--quiet", "-q", ValueForm::none},         {help, "--help", "-h", ValueForm::none, true},
    {version, "--version", "", ValueForm::none, true},
};

// from_chars takes no leading space or plus sign, and a number too large for int comes back as an
// error. The test against `end` refuses "4x", which would otherwise pass as 4. `count` is set only
// on success.
bool parse_count(std::string_view text, int highest, int& count) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value < 1 || value > highest) return false;
  count = value;
  return true;
}

bool parse_format(std::string_view text, TableFormat& format) {
  const std::optional<TableFormat> named = table_format_from(text);
  if (named) format = *named;
  return named.has_value();
}

std::string whole_number_up_to(int highest) {
  return "a whole number from 1 to " + std::to_string(highest);
}

// Takes one option into `options`; returns what is wrong with its value, or
// an empty text.
std::string apply(const arguments::ScannedOption& option, BatchOptions& options, bool& reports_given) {
  const std::string_view value = option.value.value_or(std::string_view());
  switch (option.key) {
    case format:
      if (!parse_format(value, options.format)) return option_value_problem(option, "tsv, csv or jsonl");
      break;
    case reports:
      if (value.empty()) return option_value_problem(option, "a folder name");
      options.reports_directory = value;
      reports_given = true;
      break;
    case no_reports:
      options.write_reports = false;
      break;
    case files_from:
      if (value.empty()) return option_value_problem(option, "a file name");
      if (value == "-") {
        options.sources.push_back({NameSource::Kind::list_stdin, {}});
      } else {
        options.sources.push_back({NameSource::Kind::list_file, std::string(value)});
      }
      break;
    case jobs:
      if (!parse_count(value, MAX_JOBS, options.jobs)) {
        return option_value_problem(option, whole_number_up_to(MAX_JOBS));
      }
      break;
    case bootstrap:
      if (!parse_count(value, BOOTSTRAP_REPLICATES_MAX, options.bootstrap)) {
        return option_value_problem(option, whole_number_up_to(BOOTSTRAP_REPLICATES_MAX));
      }
      break;
    case quiet:
      options.quiet = true;
      break;
    default:
      break;
  }
  return {};
}

constexpr auto* usage_error = &arguments::refused_line<BatchOptions>;

}  // namespace

BatchOptions parse_batch_options(const std::vector<std::string_view>& arguments) {
  const arguments::ScannedArguments scanned = arguments::scan_arguments(arguments, {OPTIONS});
  BatchOptions options;
  if (scanned.winner) {
    options.action = scanned.winner->key == help ? BatchOptions::Action::help : BatchOptions::Action::version;
    return options;
  }
  if (scanned.problem) return usage_error(*scanned.problem);
  bool reports_given = false;
  for (const arguments::ScannedItem& item : scanned.items) {
    if (!item.is_option) {
      if (item.name == "-") {
        options.sources.push_back({NameSource::Kind::list_stdin, {}});
      } else {
        options.sources.push_back({NameSource::Kind::name, std::string(item.name)});
      }
    } else if (std::string problem = apply(item.option, options, reports_given); !problem.empty()) {
      return usage_error(std::move(problem));
    }
  }
  if (options.sources.empty()) return usage_error("no series given");
  if (reports_given && !options.write_reports) {
    return usage_error("--reports and --no-reports exclude each other");
  }
  return options;
}

}  // namespace kav::batch
