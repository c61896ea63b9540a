// SPDX-License-Identifier: MIT
#include "common/argument_scanner.h"

#include <utility>

#include "common/shown_name.h"

namespace kav::arguments {
namespace {

// The option of the tables with this long or short name, and the table it is in.
struct Found {
  const OptionRule* rule = nullptr;
  std::size_t table = 0;
};

Found find_option(std::initializer_list<std::span<const OptionRule>> tables, std::string_view name,
                  bool is_long) {
  std::size_t index = 0;
  for (const std::span<const OptionRule> table : tables) {
    for (const OptionRule& rule : table) {
      if ((is_long ? rule.long_name : rule.short_name) == name && !name.empty()) return {&rule, index};
    }
    ++index;
  }
  return {};
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  out.append(text);
  out.push_back('\'');
  return out;
}

}  // namespace

ScannedArguments scan_arguments(const std::vector<std::string_view>& arguments,
                                std::initializer_list<std::span<const OptionRule>> tables) {
  ScannedArguments scanned;
  const auto refuse = [&scanned](std::string message) {
    if (!scanned.problem) scanned.problem = std::move(message);
  };
  bool options_ended = false;
  for (std::size_t next = 0; next < arguments.size();) {
    const std::string_view argument = arguments[next++];
    if (options_ended || argument.size() < 2 || argument.front() != '-') {
      scanned.items.push_back({false, {}, argument});
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // "--name=value" or "--name"; "-xVALUE" or "-x".
    const bool is_long = argument[1] == '-';
    std::string_view name = argument;
    std::optional<std::string_view> value;
    if (is_long) {
      if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
    } else if (argument.size() > 2) {
      name = argument.substr(0, 2);
      value = argument.substr(2);
    }
    const Found found = find_option(tables, name, is_long);
    if (found.rule == nullptr) {
      refuse("unknown option " + quoted(argument));
      continue;
    }
    ScannedOption option{found.table, found.rule->key, name, value};
    switch (found.rule->value) {
      case ValueForm::none:
        if (value) {
          refuse("option " + quoted(name) + " takes no value, not " + quoted(*value));
          continue;
        }
        break;
      case ValueForm::required:
        if (!value) {
          if (next == arguments.size()) {
            refuse("option " + quoted(name) + " needs a value");
            continue;
          }
          option.value = arguments[next++];
        }
        break;
      case ValueForm::attached:
        break;
    }
    if (found.rule->wins && !scanned.winner) scanned.winner = option;
    scanned.items.push_back({true, option, {}});
  }
  return scanned;
}

std::string option_value_problem(const ScannedOption& option, std::string_view takes) {
  return "option " + quoted(option.spelled) + " takes " + std::string(takes) + ", not " +
         quoted(option.value.value_or(std::string_view()));
}

std::string usage_error_text(std::string_view program, std::string_view message) {
  std::string text(program);
  text += ": ";
  append_shown_name(message, text);
  text += "\nTry '";
  text += program;
  text += " --help' for more information.\n";
  return text;
}

}  // namespace kav::arguments
