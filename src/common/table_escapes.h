// SPDX-License-Identifier: MIT
// The cells of a table of results, as kav-batch and kav-dips write them:
//
//   tsv    in a text cell a backslash, tab, LF, CR and the other control
//          characters are written as \\, \t, \n, \r and \xHH, so every row
//          stays one line;
//   csv    RFC 4180: a cell holding a comma, a double quote, CR or LF is
//          quoted, its double quotes doubled;
//   jsonl  text escaped as JSON requires; a byte that is not part of valid
//          UTF-8 is written as the escape \udcXX of its value XX, as
//          Python's surrogateescape reads file names.
//
// Numbers are the shortest decimal text that reads back to the same
// single-precision value ("0.5023122", "6.863067e-06").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kav {

enum class TableFormat { tsv, csv, jsonl };

// "tsv", "csv" or "jsonl" as a format; nothing for any other text.
std::optional<TableFormat> table_format_from(std::string_view text);

// Each appends to `out`.
void append_shortest(float value, std::string& out);
void append_tsv_text(std::string_view text, std::string& out);
void append_csv_text(std::string_view text, std::string& out);
void append_json_string(std::string_view text, std::string& out);
// A text cell in `format`: one of the three above.
void append_text_cell(TableFormat format, std::string_view text, std::string& out);

}  // namespace kav
