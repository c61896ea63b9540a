// SPDX-License-Identifier: MIT
// One line of a JSON lines file: one object, its members in the order
// written. A member's value is kept as text: a number as written, a string
// without its quotes (escapes decoded), true, false and null by kind; an
// array or object is passed over whole (to a nesting depth of 64).
//
// Example: {"t": 0.5, "x": -1.25E-3, "unit": "V", "tags": [1, 2]} gives the
// members t (number "0.5", column 7), x (number "-1.25E-3"), unit (string
// "V") and tags (nested).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kav::import {

struct JsonMember {
  enum class Kind { number, string, null, boolean, nested };
  std::string key;
  std::string value;  // number: as written; string: decoded
  Kind kind = Kind::null;
  int column = 0;  // 1-based byte column where the value starts
};

struct JsonLine {
  std::vector<JsonMember> members;
  int problem_column = 0;  // where the line stops being JSON, when parse gave false
  std::string problem;

  // Parses the line; false when it is not one JSON object.
  bool parse(std::string_view line);
  // The member with that key, or nullptr.
  const JsonMember* find(std::string_view key) const;
};

}  // namespace kav::import
