// SPDX-License-Identifier: MIT
// Nothing kav writes or reads depends on the locale a process has set: under
// a decimal-comma locale (support/comma_locale.h) a series file reads into
// the same floats, and its report, final results and picture, kav-import's
// series and messages, and the decimal fields of a series come out byte for
// byte as in the C locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/memory_streams.h"
#include "engine/engine.h"
#include "engine/table_import.h"
#include "import/series_text.h"
#include "kav/kav.h"
#include "series/decimal_conversion.h"
#include "support/comma_locale.h"

namespace kav {
namespace {

using support::CommaLocale;

// The proof that the locale is in force: the C library writes a comma.
void expect_comma_in_c_library() {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", 105.09);
  EXPECT_STREQ(text, "105,09");
}

struct AnalysisBytes {
  std::vector<std::uint32_t> t_bits, x_bits;
  std::string report, summary, picture;
};

// A shipped series read from its file, analysed by the library, and its
// report, final results and picture.
AnalysisBytes analysis_bytes() {
  AnalysisBytes bytes;
  PointArray t_points, x_points;
  FileIdentity identity;
  const std::int32_t count =
      engine::read_series_file(KAV_SOURCE_DIR "/examples/noisy_dip_512.dat", t_points, x_points, identity);
  const std::vector<float> t(t_points.data(), t_points.data() + count);
  const std::vector<float> x(x_points.data(), x_points.data() + count);
  for (int i = 0; i < count; ++i) {
    bytes.t_bits.push_back(std::bit_cast<std::uint32_t>(t[static_cast<std::size_t>(i)]));
    bytes.x_bits.push_back(std::bit_cast<std::uint32_t>(x[static_cast<std::size_t>(i)]));
  }
  kav::Workspace workspace;
  kav::Analysis analysis;
  kav::analyse(t, x, workspace, analysis);
  std::ostringstream report, summary;  // made under the process's locale, as a consumer's would be
  kav::write_report(report, analysis);
  kav::write_summary(summary, analysis);
  bytes.report = report.str();
  bytes.summary = summary.str();

  engine::Workspace engine_workspace;
  engine::Analysis engine_analysis;
  engine::analyse(t, x, engine_workspace, engine_analysis);
  engine::MemoryOutput picture;
  engine::write_picture(picture, engine_analysis, "noisy_dip_512.dat", {}, {"time in s", "level"});
  bytes.picture = picture.text();
  return bytes;
}

TEST(LocaleIndependence, SeriesReportSummaryAndPicture) {
  const AnalysisBytes in_c = analysis_bytes();
  ASSERT_NE(in_c.picture.find("cx=\""), std::string::npos);
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << comma.reason();
  expect_comma_in_c_library();
  const AnalysisBytes in_comma = analysis_bytes();
  EXPECT_EQ(in_comma.t_bits, in_c.t_bits);
  EXPECT_EQ(in_comma.x_bits, in_c.x_bits);
  EXPECT_EQ(in_comma.report, in_c.report);
  EXPECT_EQ(in_comma.summary, in_c.summary);
  EXPECT_EQ(in_comma.picture, in_c.picture);
}

// Decimal fields of each path of the conversion: the one-pass reading, the
// exact powers of ten, the bounds beyond them and strtold beyond those
// (subnormal extended values included), and a comma, which is never a point.
TEST(LocaleIndependence, DecimalFields) {
  const char* const fields[] = {
      "1.5",     "-0012.3456789012345678901D-3", "2,5",          "1.234567890123456789e-11",
      "1.5e-30", "123456789012345678e-60",       "3.4028235e38", "1e-4940",
      "1e5000",  "1.0000000596046447753906251"};
  struct Read {
    int status;
    std::uint32_t bits;
    long double nearest;
    std::size_t plain_length;
    std::uint32_t plain_bits;
  };
  const auto read_all = [&fields] {
    std::vector<Read> reads;
    for (const char* field : fields) {
      const SingleConversion conversion = convert_to_single(field);
      DecimalNumber number;
      const bool parsed = parse_decimal_field(field, number);
      float plain = 0.0f;
      const std::size_t plain_length = convert_plain_number(field, plain);
      reads.push_back({static_cast<int>(conversion.status), std::bit_cast<std::uint32_t>(conversion.value),
                       parsed ? nearest_long_double(number) : -1.0L, plain_length,
                       std::bit_cast<std::uint32_t>(plain)});
    }
    return reads;
  };
  const std::vector<Read> in_c = read_all();
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << comma.reason();
  const std::vector<Read> in_comma = read_all();
  for (std::size_t k = 0; k < in_c.size(); ++k) {
    EXPECT_EQ(in_comma[k].status, in_c[k].status) << fields[k];
    EXPECT_EQ(in_comma[k].bits, in_c[k].bits) << fields[k];
    EXPECT_EQ(in_comma[k].nearest, in_c[k].nearest) << fields[k];
    EXPECT_EQ(in_comma[k].plain_length, in_c[k].plain_length) << fields[k];
    EXPECT_EQ(in_comma[k].plain_bits, in_c[k].plain_bits) << fields[k];
  }
  EXPECT_GT(in_c[7].nearest, 0.0L);  // 1e-4940, a subnormal extended value, not zero
}

// kav-import on a table with decimal commas, trimmed to its dip with a
// margin that the message writes: the series and the messages.
std::string imported_bytes() {
  std::string table = "t;x\n";
  for (int i = 0; i < 60; ++i) {
    const int d = i - 30;
    table += std::to_string(i) + ",5;" + std::to_string(100 + d * d) + "," + std::to_string(i % 10) + "\n";
  }
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const bool written =
      ::write(pipe_ends[1], table.data(), table.size()) == static_cast<ssize_t>(table.size());
  ::close(pipe_ends[1]);
  import::ImportOptions options;
  options.trim_margin = 0.25f;
  static import::ImportedSeries series;
  series = import::ImportedSeries{};
  const std::optional<import::ImportProblem> problem = import::import_table(pipe_ends[0], options, series);
  ::close(pipe_ends[0]);
  if (!written || problem)
    return "not imported: " + (problem ? problem->message : std::string("short write"));
  engine::MemoryOutput text;
  import::write_series_text(text, series);
  return text.text() + import::conversion_line("dip.csv", "dip.dat", series) +
         import::conversion_warnings("dip.dat", series);
}

TEST(LocaleIndependence, ImportedSeriesAndMessages) {
  const std::string in_c = imported_bytes();
  ASSERT_NE(in_c.find("0.25 of its width"), std::string::npos) << in_c;
  ASSERT_NE(in_c.find("30.5 "), std::string::npos) << in_c;
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << comma.reason();
  expect_comma_in_c_library();
  EXPECT_EQ(imported_bytes(), in_c);
}

}  // namespace
}  // namespace kav
