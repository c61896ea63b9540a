// SPDX-License-Identifier: MIT
// The command-line options that say how a table is read and which of its
// rows are taken (--delimiter, --columns, --skip, ..., --time-offset): all
// of kav-import's but --check, --help and --version, as one table for the
// argument scanner (common/argument_scanner.h), so that another program
// reading tables takes them beside its own with the same words and checks.
#pragma once

#include <span>
#include <string>

#include "common/argument_scanner.h"
#include "import/import_options.h"

namespace kav::import {

// The options, keyed by their order in the table.
std::span<const arguments::OptionRule> table_options();

// Takes one option of table_options() into `options`; returns what is wrong
// with its value (in the form of option_value_problem), or an empty text.
std::string apply_table_option(const arguments::ScannedOption& option, ImportOptions& options);

// What is wrong with the options taken together (two that exclude each
// other), or an empty text.
std::string table_options_clash(const ImportOptions& options);

}  // namespace kav::import
