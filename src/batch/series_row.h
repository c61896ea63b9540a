// SPDX-License-Identifier: MIT
// What the batch keeps of one series: its results or its failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/engine.h"

namespace kav::batch {

// The final results of an analysis that the table shows: the result columns
// of engine::RESULT_COLUMNS, n and then the reals in their order.
struct SeriesResults {
  std::int32_t point_count = 0;                           // "N", the column n
  std::array<float, engine::REAL_COLUMN_COUNT> values{};  // t_opt .. error_sym
  float sigma_opt = 0.0f;                                 // one sigma of To from the bootstrap
  float sigma_sym = 0.0f;                                 // of To(.5)
  bool has_sigmas = false;  // the bootstrap ran and at least two replicates succeeded
};

// A row of the table. A failed series has no results, only the code and the
// message of the failure block kav shows for it ("? Error: " cut off).
struct SeriesRow {
  static constexpr std::size_t MESSAGE_CAPACITY = 256;
  static constexpr std::size_t WARNINGS_CAPACITY = 96;  // every warning code, blank-separated

  bool ok = false;
  SeriesResults results;
  int code = 0;  // 0: the block shows no code (a refused series)
  char message[MESSAGE_CAPACITY] = {};
  std::size_t message_length = 0;
  char warnings[WARNINGS_CAPACITY] = {};
  std::size_t warnings_length = 0;

  void add_warning(std::string_view warning_code) {
    const std::size_t room = WARNINGS_CAPACITY - warnings_length;
    if (warning_code.size() + (warnings_length > 0 ? 1 : 0) > room) return;
    if (warnings_length > 0) warnings[warnings_length++] = ' ';
    std::memcpy(warnings + warnings_length, warning_code.data(), warning_code.size());
    warnings_length += warning_code.size();
  }
  std::string_view warnings_text() const { return {warnings, warnings_length}; }

  void set_failure(int failure_code, std::string_view text) {
    ok = false;
    warnings_length = 0;
    code = failure_code;
    message_length = text.size() < MESSAGE_CAPACITY ? text.size() : MESSAGE_CAPACITY;
    std::memcpy(message, text.data(), message_length);
  }
  std::string_view message_text() const { return {message, message_length}; }
};

}  // namespace kav::batch
