// SPDX-License-Identifier: MIT
// Fuzzes kav-dips' reading and finding: any bytes as a record, read whole as
// kav-import reads a table (options chosen by the first byte), its dips
// found, each one's window cut; for the first few windows the series made
// for it must be, byte for byte, the series kav-import writes for
// --range T1:T2 --every K on the same bytes (T1 and T2 the window's first
// and last t as the record writes them), and every window lies in its
// segment with at most MAX_POINTS points.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/capacity.h"
#include "common/memory_streams.h"
#include "engine/dip_finding.h"
#include "engine/table_import.h"
#include "fuzz_support.h"
#include "import/series_text.h"

namespace {

using kav::fuzz::require;

int file_of(const char* bytes, std::size_t size) {
  return kav::fuzz::file_of("kav-dips-fuzz", bytes, size);
}

constexpr int WINDOWS_CHECKED = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  kav::import::ImportOptions options;
  const unsigned choice = data[0];
  if (choice & 1u) options.time_offset = kav::import::ImportOptions::Offset::automatic;
  if (choice & 2u) options.drop_missing = true;
  const double min_depth = 1.0 + static_cast<double>((choice >> 2) & 7u);
  const std::size_t block = (choice & 32u) ? 4 + ((choice >> 6) & 3u) * 8 : 0;

  static kav::import::ImportedRecord record;
  if (kav::import::import_record(file_of(bytes + 1, size - 1), options, record)) return 0;
  const std::size_t n = record.size();
  std::vector<double> t(n);
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(record.t(i));
    x[i] = record.x(i);
    if (i > 0 && record.t(i) < record.t(i - 1)) return 0;  // kav-dips refuses a record out of time order
  }
  if (n < 3) return 0;
  const kav::dips::Detection detection = kav::dips::detect_dips(t, x, {min_depth, block});
  static kav::import::WindowSeries window;
  static kav::import::ImportedSeries by_range;
  int checked = 0;
  for (const kav::dips::FoundDip& dip : detection.dips) {
    const kav::dips::Segment& segment = kav::dips::segment_of(detection.segments, dip.bottom);
    require(segment.first <= dip.bottom && dip.bottom <= segment.last, "the bottom lies in its segment");
    const kav::dips::WindowRows rows = kav::dips::dip_window_rows(t, dip, segment);
    require(rows.refused == (dip.cut != kav::dips::Cut::none), "refused exactly where a flank is cut");
    if (rows.refused) continue;
    require(segment.first <= rows.first && rows.first <= rows.last && rows.last <= segment.last,
            "the window lies in its segment");
    require(rows.points() <= static_cast<std::size_t>(kav::MAX_POINTS), "at most MAX_POINTS points");
    if (checked++ == WINDOWS_CHECKED) continue;
    // kav-dips widens the window to every row of equal t, as --range takes them.
    std::size_t first = rows.first, last = rows.last;
    while (first > 0 && record.t(first - 1) == record.t(first)) --first;
    while (last + 1 < n && record.t(last + 1) == record.t(last)) ++last;
    kav::import::window_series_text(record, first, last, rows.every, options, window);
    kav::import::ImportOptions ranged = options;
    ranged.range_low = std::string(record.t_text(first));
    ranged.range_high = std::string(record.t_text(last));
    ranged.every = rows.every > 1 ? static_cast<std::int32_t>(rows.every) : 0;
    const auto problem = kav::import::import_table(file_of(bytes + 1, size - 1), ranged, by_range);
    require(problem.has_value() == window.problem.has_value(),
            "a window is refused where --range refuses it");
    if (problem) continue;
    kav::MemoryOutput text;
    kav::import::write_series_text(text, by_range);
    require(text.text() == window.text, "a window's series is kav-import's for --range T1:T2 --every K");
    require(by_range.time_offset == window.offset, "with the same offset");
  }
  return 0;
}
