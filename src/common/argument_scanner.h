// SPDX-License-Identifier: MIT
// The command lines of the companion programs (kav-plot, kav-batch,
// kav-import), read by one scanner from tables of their options, and their
// usage errors in one form:
//   kav-batch: unknown option '--bogus'
//   Try 'kav-batch --help' for more information.
// with exit status 2 (kav's own dialog reads its command line its own way).
//
// The rules every program shares:
//   - an argument is an option when it starts with "-" and is longer than
//     "-"; "-" itself and the empty argument are names;
//   - "--" ends the options: every later argument is a name, so that a file
//     whose name starts with "-" can be named;
//   - a long option is named whole (no abbreviations); its value follows
//     after "=" (--format=csv) or as the next argument (--format csv), which
//     is taken whatever it looks like ("--x-label --" names the axis "--");
//   - a short option's value may be attached (-j4) or follow (-j 4);
//   - options and names may come in any order; the names keep theirs;
//   - an option that asks for help or the version wins over every usage
//     error on the line, as an option (not as another option's value).
// The scanner knows how an option takes its value, not what the value
// means: a program reads its values from the items and words what it
// refuses with option_value_problem().
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kav::arguments {

enum class ValueForm {
  none,      // a switch: "--quiet"; "--quiet=yes" and "-qyes" are refused
  required,  // "--jobs 4", "--jobs=4", "-j4", "-j 4"
  attached,  // optional, and only after "=": "--trim-to-dip" or "--trim-to-dip=0.2"
};

// One option of a program's table.
struct OptionRule {
  int key = 0;                  // the program's own name for it, unique within its table
  std::string_view long_name;   // with its dashes: "--jobs"
  std::string_view short_name;  // "-j", or empty
  ValueForm value = ValueForm::none;
  bool wins = false;  // help or version: ends the reading whatever else is wrong
};

// An option as met on the command line.
struct ScannedOption {
  std::size_t table = 0;  // which of the tables given to scan_arguments holds it
  int key = 0;
  std::string_view spelled;  // the name as written: "-j" or "--jobs"
  std::optional<std::string_view> value;
};

// One option or one name, in command-line order.
struct ScannedItem {
  bool is_option = false;
  ScannedOption option;   // is_option
  std::string_view name;  // !is_option
};

struct ScannedArguments {
  std::vector<ScannedItem> items;
  // The first option met that wins (help, version), if any.
  std::optional<ScannedOption> winner;
  // The first problem of form (an unknown option, a missing value, a value
  // given to a switch), if any: the message for usage_error_text().
  std::optional<std::string> problem;
};

// Reads `arguments` (without the program's name) against the options of one
// or more tables; a program that takes another's options (say, a table
// layout's) passes that table beside its own. The items refer to
// `arguments`, which must outlive them.
ScannedArguments scan_arguments(const std::vector<std::string_view>& arguments,
                                std::initializer_list<std::span<const OptionRule>> tables);

// The message for a value that the option does not take:
//   option '--jobs' takes a whole number from 1 to 256, not '0'
// where `takes` says what it takes ("a whole number from 1 to 256").
std::string option_value_problem(const ScannedOption& option, std::string_view takes);

// The two lines a usage error prints on standard error, the message shown
// as kav shows names (common/shown_name.h: no byte a terminal obeys goes out
// raw):
//   PROGRAM: MESSAGE
//   Try 'PROGRAM --help' for more information.
std::string usage_error_text(std::string_view program, std::string_view message);

// A program's reading of its line refused: its Action::usage_error, with
// the message in its usage_message.
template <class Parsed>
Parsed refused_line(std::string message) {
  Parsed parsed;
  parsed.action = Parsed::Action::usage_error;
  parsed.usage_message = std::move(message);
  return parsed;
}

// The exit status of a usage error.
inline constexpr int USAGE_ERROR_STATUS = 2;

}  // namespace kav::arguments
