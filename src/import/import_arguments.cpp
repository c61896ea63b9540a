#include "import/import_arguments.h"

#include <optional>

#include "common/capacity.h"

namespace kav::import {

namespace {

std::optional<Delimiter> delimiter_from(std::string_view text) {
  if (text == "comma" || text == ",") return Delimiter::comma;
  if (text == "semicolon" || text == ";") return Delimiter::semicolon;
  if (text == "tab" || text == "\t") return Delimiter::tab;
  if (text == "blanks" || text == "blank" || text == "space" || text == " ") return Delimiter::blanks;
  return std::nullopt;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A column by number from 1 (digits only) or by name.
std::optional<ColumnName> column_from(std::string_view text) {
  if (text.empty()) return std::nullopt;
  ColumnName column;
  if (!all_digits(text)) {
    column.name = text;
    return column;
  }
  if (text.size() > 6) return std::nullopt;
  column.number = std::stoi(std::string(text));
  if (column.number < 1) return std::nullopt;
  return column;
}

ImportArguments usage_error(std::string message) {
  ImportArguments parsed;
  parsed.action = ImportArguments::Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ImportArguments parse_import_arguments(const std::vector<std::string_view>& arguments) {
  ImportArguments parsed;
  std::vector<std::string_view> names;
  bool options_ended = false;
  bool check = false;
  bool conversion_option = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument.front() != '-') {
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      parsed.action = ImportArguments::Action::help;
      return parsed;
    }
    if (argument == "--version") {
      parsed.action = ImportArguments::Action::version;
      return parsed;
    }
    if (argument == "--check") {
      check = true;
      continue;
    }
    // --name VALUE or --name=VALUE.
    std::string_view option = argument;
    std::optional<std::string_view> value;
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (option != "--delimiter" && option != "--columns" && option != "--first") {
      return usage_error("unknown option " + std::string(argument));
    }
    if (!value) {
      if (i + 1 == arguments.size()) return usage_error(std::string(option) + " needs a value");
      value = arguments[++i];
    }
    conversion_option = true;
    if (option == "--delimiter") {
      parsed.options.delimiter = delimiter_from(*value);
      if (!parsed.options.delimiter) {
        return usage_error("--delimiter takes comma, semicolon, tab or blanks, not \"" + std::string(*value) +
                           "\"");
      }
    } else if (option == "--columns") {
      const std::size_t comma = value->find(',');
      const std::optional<ColumnName> t =
          comma == std::string_view::npos ? std::nullopt : column_from(value->substr(0, comma));
      const std::optional<ColumnName> x =
          comma == std::string_view::npos ? std::nullopt : column_from(value->substr(comma + 1));
      if (!t || !x) return usage_error("--columns takes T,X: two column numbers from 1 or header names");
      if (t->number > 0 && t->number == x->number)
        return usage_error("--columns names one column for both T and X");
      parsed.options.t_column = t;
      parsed.options.x_column = x;
    } else {
      if (!all_digits(*value) || value->size() > 4 || std::stoi(std::string(*value)) < 1 ||
          std::stoi(std::string(*value)) > MAX_POINTS) {
        return usage_error("--first takes a number of rows from 1 to " + std::to_string(MAX_POINTS));
      }
      parsed.options.first_rows = std::stoi(std::string(*value));
    }
  }

  if (check) {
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
  const std::size_t dot = table.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > base;
  if (!has_extension) return std::string(table) + ".dat";
  return std::string(table.substr(0, dot)) + ".dat";
}

}  // namespace kav::import
