// SPDX-License-Identifier: MIT
// Fuzzes kav-import: any bytes as a table, converted with options chosen by
// the first byte, and as a series file given to --check. Whatever a
// conversion accepts, kav's own reader must read back exactly: the same
// number of pairs and the same single-precision values, bit for bit; and
// --check must find nothing in it but a series too short to analyse. On the
// raw bytes, --check and kav's reader reach the same verdict: kav fails
// exactly where --check says it does, with the same failure, and otherwise
// reads the pairs --check counts; "ok" only where kav reads three or more.
// Gzip is transparent: the bytes compressed (for every other input size, as
// that costs a second conversion) convert exactly as the bytes themselves.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/fixed_array.h"
#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "engine/table_import.h"
#include "fuzz_support.h"
#include "import/input_format.h"
#include "import/series_text.h"
#include "series/read_series.h"
#include "verification/gzip_bytes.h"

namespace {

using kav::fuzz::require;

int file_of(const char* bytes, std::size_t size) {
  return kav::fuzz::file_of("kav-import-fuzz", bytes, size);
}

bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The table compressed converts as the table: the same refusal, or the same
// pairs.
void require_gzip_transparent(const char* table, std::size_t size, const kav::import::ImportOptions& options,
                              const std::optional<kav::import::ImportProblem>& plain,
                              const kav::import::ImportedSeries& plain_series) {
  // A table that is a known binary format (gzip itself among them) is
  // refused as one "inside the gzip file".
  if (kav::import::known_binary_format(std::string_view(table, size))) return;
  static kav::import::ImportedSeries series;
  const std::string compressed = kav::verification::gzip_bytes(std::string_view(table, size));
  const auto problem =
      kav::import::import_table(file_of(compressed.data(), compressed.size()), options, series);
  require(problem.has_value() == plain.has_value(), "gzip refuses what plain text refuses");
  if (problem) {
    require(problem->line == plain->line && problem->column == plain->column &&
                problem->message == plain->message,
            "gzip refuses with the same message");
    return;
  }
  require(series.gzip && series.count == plain_series.count, "gzip gives as many pairs");
  for (std::int32_t i = 0; i < series.count; ++i) {
    require(same_bits(series.t[i].value, plain_series.t[i].value) &&
                same_bits(series.x[i].value, plain_series.x[i].value) &&
                series.line[i] == plain_series.line[i],
            "gzip gives the same pairs");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  kav::import::ImportOptions options;
  const unsigned choice = data[0];
  static constexpr kav::import::Delimiter DELIMITERS[] = {
      kav::import::Delimiter::comma, kav::import::Delimiter::semicolon, kav::import::Delimiter::tab,
      kav::import::Delimiter::blanks};
  if (choice & 4u) options.delimiter = DELIMITERS[choice & 3u];
  if (choice & 8u) options.first_rows = 1 + static_cast<std::int32_t>(choice >> 4);
  if (choice & 128u) {
    options.t_column = kav::import::ColumnName{2, ""};
    options.x_column = kav::import::ColumnName{0, "x"};
  }
  if ((choice & 0x30u) == 0x30u) {
    options.keep_missing = true;
    options.time_offset = kav::import::ImportOptions::Offset::automatic;
  }
  if ((choice & 0x48u) == 0x40u) options.around_minimum = 5;
  // A last byte above 127 (rare in the text of a table) chooses the other
  // options: windows, where the table starts, the unit of time stamps, the
  // order of dates, the decimal mark.
  if (const unsigned last = data[size - 1]; size > 2 && last > 127u) {
    if (last & 1u) options.every = 2;
    if (last & 2u) options.skip_lines = 1;
    if ((last & 6u) == 4u) options.header_line = 1;
    if (last & 8u) {
      options.range_low = "-1";
      options.range_high = "1e3";
    }
    if (last & 16u) options.time_unit = kav::import::TimeUnit::minutes;
    if ((last & 80u) == 80u) options.date_order = kav::import::DateOrder::dmy;
    if ((last & 80u) == 64u) options.date_order = kav::import::DateOrder::mdy;
    if (last & 32u) {
      options.time_offset = kav::import::ImportOptions::Offset::value;
      options.time_offset_value = "-2.5e2";
    }
    if ((last & 0x21u) == 0x21u) options.decimal_mark = kav::import::DecimalMark::comma;
    if ((last & 0x22u) == 0x22u) options.decimal_mark = kav::import::DecimalMark::point;
  }

  static kav::import::ImportedSeries series;
  const std::optional<kav::import::ImportProblem> problem =
      kav::import::import_table(file_of(bytes + 1, size - 1), options, series);
  if (size % 2 == 0) require_gzip_transparent(bytes + 1, size - 1, options, problem, series);
  // read_table's form of the refusal: only the options it names change.
  if (problem && problem->message.find("--") == std::string::npos) {
    require(kav::import::in_keyword_form(problem->message) == problem->message, "a refusal in keyword form");
  }
  if (!problem) {
    require(series.count > 0 && series.count <= kav::MAX_POINTS, "pairs within what kav reads");
    kav::MemoryOutput text;
    kav::import::write_series_text(text, series);

    static kav::PointArray series_t, series_x;
    kav::MemoryInput input(text.text());
    const std::int32_t count = kav::read_series(input, kav::LineEnding::crlf, "FUZZ.DAT", series_t, series_x);
    require(count == series.count, "kav reads as many pairs as were converted");
    for (std::int32_t i = 0; i < count; ++i) {
      require(same_bits(series_t(i + 1), series.t[i].value), "kav reads the t that was converted");
      require(same_bits(series_x(i + 1), series.x[i].value), "kav reads the x that was converted");
    }

    const kav::import::CheckResult check =
        kav::import::check_series(file_of(text.text().data(), text.text().size()), "FUZZ.DAT");
    require(!check.problem || (check.problem->line == 0 && count < 3), "--check accepts what was converted");
  }

  // --check on the raw bytes, and kav's reader on them.
  const kav::import::CheckResult check = kav::import::check_series(file_of(bytes + 1, size - 1), "FUZZ.DAT");
  static kav::PointArray raw_t, raw_x;
  kav::MemoryInput raw(std::string_view(bytes + 1, size - 1));
  bool kav_fails = false;
  std::int32_t kav_pairs = 0;
  try {
    kav_pairs = kav::read_series(raw, kav::LineEnding::crlf, "FUZZ.DAT", raw_t, raw_x);
  } catch (const kav::RunFailure& failure) {
    kav_fails = true;
    require(check.failure_class == failure.failure_class() && check.failure_code == failure.code(),
            "--check names kav's failure");
  }
  require(check.kav_refuses == kav_fails, "--check refuses where kav's reader fails, and only there");
  require(!kav_fails || check.problem.has_value(), "a file kav refuses is never ok");
  require(kav_fails || check.pairs == kav_pairs, "--check counts the pairs kav reads");
  require(check.problem || (!kav_fails && kav_pairs >= 3), "ok only where kav reads three pairs or more");
  return 0;
}
