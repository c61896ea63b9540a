// SPDX-License-Identifier: MIT
// A JSON array of objects, as json.dump, pandas' to_json(orient="records")
// and JavaScript's JSON.stringify write a table: on one line, one object a
// line, or pretty-printed with a member a line. It is read as JSON lines:
// split() writes each object on a line of its own (line ends inside it
// become blanks, so its bytes keep their places), and position() takes a
// place in those lines back to the line and column of the file.
//
// Example: "[\n  {\"t\": 1,\n   \"x\": 2},\n  {\"t\": 2, \"x\": 3}\n]\n" splits
// into the lines {"t": 1,    "x": 2} and {"t": 2, "x": 3}; the first object
// starts on line 2, column 3 of the file, and column 13 of the first line
// ("x") is line 3, column 4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::import {

class JsonArray {
 public:
  // As many objects as a table has rows at most.
  static constexpr std::int32_t OBJECT_CAPACITY = 1000000;

  // Whether the text (after a UTF-8 byte-order mark, if any) opens an array:
  // a [ after blanks and line ends, then {, [ or ] after more (an array of
  // arrays is refused by split(), saying so).
  static bool opens(std::string_view text);

  struct Problem {
    int line = 0, column = 0;  // in the file
    std::string message;
  };
  // The objects of `text`, one a line, into `lines` (which keeps a byte-order
  // mark at its start); or where the text stops being an array of objects.
  std::optional<Problem> split(std::string_view text, std::string& lines);

  // The line and column in the file of column `column` of line `line` of the
  // split text (both from 1).
  struct Place {
    int line = 0, column = 0;
  };
  Place position(int line, int column) const;

 private:
  struct Start {
    std::uint32_t offset;  // of the object's {, in the file
    std::int32_t line, column;
  };
  std::string_view text_;
  std::vector<Start> starts_;
};

}  // namespace kav::import
