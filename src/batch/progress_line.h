// SPDX-License-Identifier: MIT
// The progress of a batch on a terminal: one line on standard error that is
// rewritten in place, "[k/n] name, f failures" (", 1 failure" for one;
// "[k] name, f failures" when the count of names is not known in advance).
// Updates come at most ten times a second and the line is erased when the
// batch ends, so that nothing of it stays on the screen. When the table goes
// to the same terminal, the line is erased before rows are written and drawn
// again after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/shown_name.h"

namespace kav::batch {

class ProgressLine {
 public:
  // Shown only when `enabled` (standard error is a terminal, no -q, and
  // more than one name or a count not known).
  ProgressLine(bool enabled, std::optional<std::size_t> total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool enabled() const { return enabled_; }
  // Series `done` (counted from 1) has its row; `failures` so far.
  void update(std::size_t done, std::string_view name, std::size_t failures);
  // Erases the line if it is shown (before table rows reach the terminal).
  void erase();
  // Draws the last update again if erase() took it away.
  void redraw();

 private:
  void draw();

  bool enabled_;
  std::optional<std::size_t> total_;
  std::size_t width_ = 80;
  bool shown_ = false;
  std::int64_t next_draw_ns_ = 0;
  std::string line_;
};

// The text of a name as a terminal may show it, as kav shows names, so that
// no name can move the cursor, retitle the window or reorder the line.
using kav::append_shown_name;

}  // namespace kav::batch
