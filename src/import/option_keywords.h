// SPDX-License-Identifier: MIT
// The table options (table_options.h) as Python's read_table names them, and
// the importer's messages in those words. The messages are written once, in
// kav-import's: "--every 40 keeps the whole record". read_table shows them
// with each option it names in keyword form, its value as Python writes it:
//   --every 40          every=40
//   --drop-missing      drop_missing=True
//   --date-order mdy    date_order='mdy'
//   --columns 4,5       columns=(4, 5)
//   --range T1:T2       range=(T1, T2)
//   --time-offset auto  t_offset='auto'
//   --trim-to-dip=0.3   trim_to_dip=0.3   (alone: trim_to_dip=True)
//   --skip or ...       skip or ...       (no value follows)
//   --trim-to-dip --every 2   trim_to_dip=True, every=2
// A value is the next word (or what follows "=") when the option takes it
// (apply_table_option does) or when it is a placeholder in capitals (N,
// T1:T2, DATE+TIME,X); any other word is the message's own. Text in double
// quotes is a cell or a name as the table writes it and stays as it is
// ("--skip" in a quoted cell is no option), and so does an option that is
// not a table option (h5dump --csv).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kav::import {

// How read_table writes an option's value.
enum class KeywordValue {
  flag,    // no value: keyword=True
  count,   // a whole number: keyword=40
  word,    // a name: keyword='mdy'
  pair,    // T,X: keyword=(4, 5) or ('Date+Time', 'Value')
  range,   // T1:T2: keyword=(1, 2.5)
  margin,  // only after "=": keyword=0.3; alone, keyword=True
  offset,  // auto or a number: keyword='auto' or keyword=1000
};

struct OptionKeyword {
  std::string_view option;   // "--drop-missing"
  std::string_view keyword;  // "drop_missing"
  KeywordValue value = KeywordValue::flag;
};

// One for each option of table_options().
std::span<const OptionKeyword> option_keywords();

// The keyword form of the option named `option` ("--every"), or nullptr.
const OptionKeyword* keyword_of(std::string_view option);

// `message` with each table option it names in keyword form (see above).
std::string in_keyword_form(std::string_view message);

}  // namespace kav::import
