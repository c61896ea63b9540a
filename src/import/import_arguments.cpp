// SPDX-License-Identifier: MIT
#include "import/import_arguments.h"

#include <utility>

#include "common/argument_scanner.h"
#include "import/table_options.h"

namespace kav::import {

namespace {

enum Option : int { check, help, version };

constexpr arguments::OptionRule OPTIONS[] = {
    {check, "--check", "", arguments::ValueForm::none},
    {help, "--help", "-h", arguments::ValueForm::none, true},
    {version, "--version", "", arguments::ValueForm::none, true},
};
// The tables in the order given to the scanner.
constexpr std::size_t OWN_TABLE = 0;

constexpr auto* usage_error = &arguments::refused_line<ImportArguments>;

// "--trim-to-dip 0.3": the margin, which comes only after "=", would be
// taken for the table's name (and the table for the series').
std::string margin_taken_for_a_name(const std::vector<arguments::ScannedItem>& items, std::size_t at) {
  const arguments::ScannedOption& option = items[at].option;
  if (option.spelled != "--trim-to-dip" || option.value || at + 1 == items.size() ||
      items[at + 1].is_option || !is_option_number(items[at + 1].name)) {
    return {};
  }
  const std::string margin(items[at + 1].name);
  return "option '--trim-to-dip' takes its margin only after '=', as --trim-to-dip=" + margin + " ('" +
         margin + "' would be the table's name; ./" + margin + " names a file of that name)";
}

}  // namespace

ImportArguments parse_import_arguments(const std::vector<std::string_view>& arguments) {
  const arguments::ScannedArguments scanned =
      arguments::scan_arguments(arguments, {OPTIONS, table_options()});
  ImportArguments parsed;
  if (scanned.winner) {
    parsed.action =
        scanned.winner->key == help ? ImportArguments::Action::help : ImportArguments::Action::version;
    return parsed;
  }
  if (scanned.problem) return usage_error(*scanned.problem);
  std::vector<std::string_view> names;
  bool checking = false;
  bool conversion_option = false;
  for (std::size_t i = 0; i < scanned.items.size(); ++i) {
    const arguments::ScannedItem& item = scanned.items[i];
    if (!item.is_option) {
      names.push_back(item.name);
    } else if (item.option.table == OWN_TABLE) {
      checking = checking || item.option.key == check;
    } else if (std::string problem = apply_table_option(item.option, parsed.options); !problem.empty()) {
      return usage_error(std::move(problem));
    } else if (std::string margin = margin_taken_for_a_name(scanned.items, i); !margin.empty()) {
      return usage_error(std::move(margin));
    } else {
      conversion_option = true;
    }
  }
  if (std::string clash = table_options_clash(parsed.options); !clash.empty())
    return usage_error(std::move(clash));
  if (checking) {
    if (conversion_option) return usage_error("--check takes no other option");
    if (names.size() != 1) return usage_error("--check takes one series file");
    parsed.action = ImportArguments::Action::check;
    parsed.series = names[0];
    return parsed;
  }
  if (names.empty()) return usage_error("no table named");
  if (names.size() > 2) return usage_error("too many names: TABLE and SERIES at most");
  parsed.action = ImportArguments::Action::convert;
  parsed.table = names[0];
  parsed.series = names.size() == 2 ? std::string(names[1]) : default_series_name(names[0]);
  return parsed;
}

std::string default_series_name(std::string_view table) {
  const std::size_t slash = table.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  // A compressed table is named by what it holds: data.csv.gz gives data.dat.
  constexpr std::string_view GZIP_EXTENSION = ".gz";
  if (table.size() > base + GZIP_EXTENSION.size() && table.ends_with(GZIP_EXTENSION)) {
    table.remove_suffix(GZIP_EXTENSION.size());
  }
  const std::size_t dot = table.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > base;
  if (!has_extension) return std::string(table) + ".dat";
  return std::string(table.substr(0, dot)) + ".dat";
}

}  // namespace kav::import
