// SPDX-License-Identifier: MIT
#include "batch/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <ctime>

#include "common/descriptor.h"
#include "common/shown_name.h"

namespace kav::batch {
namespace {

constexpr std::int64_t DRAW_INTERVAL_NS = 100'000'000;

std::int64_t now_ns() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // Widened before the multiplication, so that the product is computed in 64 bits whatever the
  // size of time_t.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void write_stderr(std::string_view text) {
  // Progress is never worth failing for.
  [[maybe_unused]] const int ignored = write_all_retrying(STDERR_FILENO, text.data(), text.size());
}

// Back to the first column, then clear to the end of the line, so a shorter line leaves no rest of
// a longer one.
constexpr std::string_view ERASE = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(bool enabled, std::optional<std::size_t> total)
    : enabled_(enabled && (!total || *total > 1)), total_(total) {
  if (!enabled_) return;
  winsize size;
  // A terminal that reports no columns keeps the default width of 80.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) width_ = size.ws_col;
}

ProgressLine::~ProgressLine() {
  erase();
}

void ProgressLine::update(std::size_t done, std::string_view name, std::size_t failures) {
  if (!enabled_) return;
  const bool last = total_ && done == *total_;
  const std::int64_t now = now_ns();
  // The final update passes the limit, so the finished count is drawn even right after another
  // draw. With no known total, no update is exempt.
  if (!last && now < next_draw_ns_) return;
  next_draw_ns_ = now + DRAW_INTERVAL_NS;

  line_.clear();
  line_.push_back('[');
  line_.append(std::to_string(done));
  if (total_) {
    line_.push_back('/');
    line_.append(std::to_string(*total_));
  }
  line_.append("] ");
  std::string tail = ", " + std::to_string(failures) + (failures == 1 ? " failure" : " failures");
  // The name is cut, never the counts, so that the line does not wrap.
  const std::size_t room =
      width_ > line_.size() + tail.size() + 1 ? width_ - line_.size() - tail.size() - 1 : 0;
  std::string shown;
  append_shown_name(name, shown);
  if (shown.size() > room) {
    // With width 80, "[12/340] " (9) and ", 2 failures" (12), room is 80 - 9 - 12 - 1 = 58, so a
    // longer name keeps at most 55 bytes and "...". Below 3 the name is dropped entirely.
    std::size_t keep = room >= 3 ? room - 3 : 0;
    // Not in the middle of a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80) --keep;
    shown.resize(keep);
    if (room >= 3) shown.append("...");
  }
  line_.append(shown);
  line_.append(tail);
  draw();
}

void ProgressLine::draw() {
  std::string text(ERASE);
  text.append(line_);
  write_stderr(text);
  shown_ = true;
}

void ProgressLine::erase() {
  if (!shown_) return;
  write_stderr(ERASE);
  shown_ = false;
}

void ProgressLine::redraw() {
  if (enabled_ && !shown_ && !line_.empty()) draw();
}

}  // namespace kav::batch
