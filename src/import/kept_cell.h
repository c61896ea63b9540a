// SPDX-License-Identifier: MIT
// A cell kept for a message after its row has gone: its line and its first
// bytes, in room of its own, so that a column's evidence holds no allocation
// however many rows it sees. Messages show at most 40 characters of a cell
// (quoted() in import/table_lines.h), so 40 bytes are enough to keep.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kav::import {

struct KeptCell {
  static constexpr std::size_t CAPACITY = 40;
  int line = 0;  // 0: none kept yet
  char characters[CAPACITY] = {};
  std::size_t length = 0;

  void keep(std::string_view cell, int at_line) {
    line = at_line;
    length = std::min(cell.size(), CAPACITY);
    std::copy_n(cell.begin(), length, characters);
  }
  std::string_view text() const { return {characters, length}; }
};

}  // namespace kav::import
