// SPDX-License-Identifier: MIT
// Fuzzes the series read statement: any bytes, read as a disk file (CR LF
// line ends) or, when the first byte is odd, as console input (LF line
// ends). The read either ends normally or with one of the reader's own
// failures, and it never stores a value that is not finite or a -0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "fuzz_support.h"
#include "series/read_series.h"

namespace {

constexpr std::string_view FILE_LABEL = "FUZZ.DAT";

using kav::fuzz::require;

bool is_reader_failure(const kav::RunFailure& failure) {
  if (failure.kind() != kav::RunFailure::Kind::io || failure.text() != FILE_LABEL) return false;
  switch (failure.code()) {
    case kav::CODE_DATA_FORMAT:
      return failure.failure_class() == kav::CLASS_DATA_FORMAT;
    case kav::CODE_MISPLACED_ASTERISK:
    case kav::CODE_REPEATED_ASTERISK:
    case kav::CODE_BAD_REPEAT_OR_TEXT:
      return failure.failure_class() == kav::CLASS_LIST_DIRECTED;
    default:
      return false;
  }
}

// Finite, and a zero is +0: the arrays start at +0 and the reader never
// makes a -0.
bool is_plain_value(float value) {
  return std::isfinite(value) && !(value == 0.0f && std::signbit(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kav::PointArray series_t;
  static kav::PointArray series_x;
  series_t.fill(0.0f);
  series_x.fill(0.0f);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kav::LineEnding line_ending =
      size > 0 && (data[0] & 1u) != 0 ? kav::LineEnding::lf : kav::LineEnding::crlf;
  kav::MemoryInput input(bytes);
  try {
    const std::int32_t point_count = kav::read_series(input, line_ending, FILE_LABEL, series_t, series_x);
    require(point_count >= 0 && point_count <= kav::MAX_POINTS, "0 <= point_count <= MAX_POINTS");
  } catch (const kav::RunFailure& failure) {
    require(is_reader_failure(failure), "a failure is one of the reader's, naming the file");
  }
  for (int i = 1; i <= kav::MAX_POINTS; ++i) {
    require(is_plain_value(series_t(i)) && is_plain_value(series_x(i)), "every stored value finite, no -0");
  }
  return 0;
}
