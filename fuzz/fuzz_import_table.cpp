// Fuzzes kav-import: any bytes as a table, converted with options chosen by
// the first byte, and as a series file given to --check. Whatever a
// conversion accepts, kav's own reader must read back exactly: the same
// number of pairs and the same single-precision values, bit for bit; and
// --check must find nothing in it but a series too short to analyse.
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
#include "import/series_check.h"
#include "import/series_text.h"
#include "import/table_import.h"
#include "import/table_lines.h"
#include "series/read_series.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A file in memory holding the bytes, at its start.
int file_of(const char* bytes, std::size_t size) {
  static const int fd = memfd_create("kav-import-fuzz", 0);
  require(fd >= 0, "memfd_create");
  require(ftruncate(fd, 0) == 0, "ftruncate");
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = pwrite(fd, bytes + written, size - written, static_cast<off_t>(written));
    require(count > 0, "pwrite");
    written += static_cast<std::size_t>(count);
  }
  require(lseek(fd, 0, SEEK_SET) == 0, "lseek");
  return fd;
}

bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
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

  static kav::import::ImportedSeries series;
  auto lines = std::make_unique<kav::import::TableLines>(file_of(bytes + 1, size - 1));
  if (!kav::import::import_table(*lines, options, series)) {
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

  // --check on the raw bytes: any verdict, but never a crash or a hang.
  (void)kav::import::check_series(file_of(bytes + 1, size - 1), "FUZZ.DAT");
  return 0;
}
