// SPDX-License-Identifier: MIT
// The table: shortest round-trip numbers, the status cell, and the escaping
// of each format.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "batch/table_writer.h"
#include "support/comma_locale.h"

namespace kav::batch {
namespace {

// append_shortest adds to the string it is given, so each number starts with an empty one.
std::string shortest(float value) {
  std::string text;
  append_shortest(value, text);
  return text;
}

// The result of from_chars is not looked at: text it cannot read leaves value at 0, which the
// bitwise comparison then reports for a pattern other than zero.
float read_back(const std::string& text) {
  float value = 0.0f;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

TEST(TableNumbers, ShortestTextThatReadsBack) {
  // Inputs are bit patterns, so that no decimal literal is rounded on the way in. The shorter of
  // fixed and exponent form is expected: 10000000 takes 8 characters and "1e+07" takes 5, but
  // 9999999 stays fixed. On a tie the fixed form stands: "0.00012207031" and "1.2207031e-04" both
  // have 13.
  const struct {
    std::uint32_t bits;
    const char* text;
  } cases[] = {
      {0x3F000000, "0.5"},
      {0x00000000, "0"},
      {0x80000000, "-0"},
      {0x3F800000, "1"},
      {0x3F9D70A4, "1.23"},
      {0x3DCCCCCD, "0.1"},
      {0x39000000, "0.00012207031"},  // 2^-13, exact digits not needed
      {0x7F7FFFFF, "3.4028235e+38"},  // the largest float
      {0x00000001, "1e-45"},          // the smallest denormal
      {0x4B189680, "1e+07"},          // the shorter of the two forms
      {0x4B18967F, "9999999"},
      {0x4CBEBC20, "1e+08"},
  };
  for (const auto& c : cases) {
    const float value = std::bit_cast<float>(c.bits);
    EXPECT_EQ(shortest(value), c.text) << std::hex << c.bits;
  }
}

TEST(TableNumbers, EveryTextReadsBackToItsFloat) {
  // A prime stride over all bit patterns of finite floats.
  for (std::uint64_t pattern = 0; pattern < 0x100000000u; pattern += 100003) {
    // The cast loses nothing, as pattern stays below 2^32. The counter itself has 64 bits because
    // a 32-bit one would wrap around before it reached the bound, and the loop would not end.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
    // Infinities and NaNs are passed over; the bits of a NaN could not be recovered from its text.
    if (!std::isfinite(value)) continue;
    // Bits are compared, not values, since -0 and 0 are equal as floats and a lost sign would go
    // unnoticed.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(read_back(shortest(value))), pattern) << shortest(value);
  }
}

// Code 0 marks a failure that has a message but no number; the status cell then shows the message
// alone.
SeriesRow failed_row(int code, std::string_view message) {
  SeriesRow row;
  row.set_failure(code, message);
  return row;
}

SeriesRow good_row() {
  SeriesRow row;
  row.ok = true;
  // n, then t_opt .. error_sym in the columns' order.
  row.results.point_count = 9;
  row.results.values = {0.5023122f, 6.863067e-6f, 2.619746e-3f, -11.88936f,  7.34839f,    53.75599f,
                        5.001171f,  1.925091e-2f, 5.009089f,    2.95639e-5f, 3.995518e-2f};
  return row;
}

TEST(TableStatus, CodeAndMessageAsTheBlockShowsThem) {
  const struct {
    SeriesRow row;
    const char* status;
  } cases[] = {
      {good_row(), "ok"},
      {failed_row(1032, "File not found error in file a.dat"), "1032 File not found error in file a.dat"},
      {failed_row(2101, "REAL math overflow"), "2101 REAL math overflow"},
      {failed_row(0, "Too few data points: N=2, at least 3 are needed"),
       "Too few data points: N=2, at least 3 are needed"},
  };
  for (const auto& c : cases) {
    std::string status;
    append_status(c.row, status);
    EXPECT_EQ(status, c.status);
  }
}

// Header and row are appended to one string, so the expected texts also fix the line end between
// them. The writer is made without the bootstrap argument, which leaves the two sigma columns out.
std::string table(TableFormat format, std::string_view name, const SeriesRow& row) {
  TableWriter writer(format);
  std::string out;
  writer.write_header(out);
  writer.write_row(name, row, out);
  return out;
}

TEST(TableFormats, HeaderGoodRowAndFailedRow) {
  const std::string values =
      "9,0.5023122,6.863067e-06,0.002619746,-11.88936,7.34839,53.75599,"
      "5.001171,0.01925091,5.009089,2.95639e-05,0.03995518,";
  const std::string header =
      "file,status,n,t_opt,variance_opt,rms_opt,entropy_opt,noise_propagation,"
      "snr,extremum_opt,error_opt,extremum_sym,variance_sym,error_sym,warnings";
  // CSV records end in CR LF, TSV records in LF alone. A failed row keeps all 15 columns: after
  // the status come 13 separators, for 12 empty numbers and an empty warnings cell.
  EXPECT_EQ(table(TableFormat::csv, "a.dat", good_row()), header + "\r\na.dat,ok," + values + "\r\n");
  EXPECT_EQ(table(TableFormat::csv, "b.dat", failed_row(2101, "REAL math overflow")),
            header + "\r\nb.dat,2101 REAL math overflow,,,,,,,,,,,,,\r\n");

  // The TSV texts are derived by swapping separators, which works only because no cell in these
  // rows contains a comma.
  std::string tab_values = values;
  for (char& c : tab_values) c = c == ',' ? '\t' : c;
  std::string tab_header = header;
  for (char& c : tab_header) c = c == ',' ? '\t' : c;
  EXPECT_EQ(table(TableFormat::tsv, "a.dat", good_row()), tab_header + "\na.dat\tok\t" + tab_values + "\n");
  EXPECT_EQ(table(TableFormat::tsv, "b", failed_row(0, "No level set")),
            tab_header + "\nb\tNo level set" + std::string(13, '\t') + "\n");

  // JSON Lines has no header record; the keys are repeated in each row instead. In a failed row
  // the numbers become null, while warnings stays a string, even when empty.
  EXPECT_EQ(
      table(TableFormat::jsonl, "a.dat", good_row()),
      "{\"file\":\"a.dat\",\"status\":\"ok\",\"n\":9,\"t_opt\":0.5023122,\"variance_opt\":6.863067e-06,"
      "\"rms_opt\":0.002619746,\"entropy_opt\":-11.88936,\"noise_propagation\":7.34839,"
      "\"snr\":53.75599,\"extremum_opt\":5.001171,\"error_opt\":0.01925091,"
      "\"extremum_sym\":5.009089,\"variance_sym\":2.95639e-05,\"error_sym\":0.03995518,\"warnings\":\"\"}\n");
  EXPECT_EQ(table(TableFormat::jsonl, "b", failed_row(2101, "REAL math overflow")),
            "{\"file\":\"b\",\"status\":\"2101 REAL math overflow\",\"n\":null,\"t_opt\":null,"
            "\"variance_opt\":null,\"rms_opt\":null,\"entropy_opt\":null,\"noise_propagation\":null,"
            "\"snr\":null,\"extremum_opt\":null,\"error_opt\":null,\"extremum_sym\":null,"
            "\"variance_sym\":null,\"error_sym\":null,\"warnings\":\"\"}\n");
}

// A row of each format under a decimal-comma locale, byte for byte as in
// the C locale.
TEST(TableFormats, RowsDoNotDependOnTheLocale) {
  const TableFormat formats[] = {TableFormat::csv, TableFormat::tsv, TableFormat::jsonl};
  std::string in_c[3];
  for (int k = 0; k < 3; ++k) in_c[k] = table(formats[k], "a.dat", good_row());
  support::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << comma.reason();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(table(formats[k], "a.dat", good_row()), in_c[k]);
}

// The warnings cell holds the codes, blank-separated; the bootstrap's two
// columns come only when asked for, empty (null) where it gave no sigma.
TEST(TableFormats, WarningsAndBootstrapColumns) {
  // The sigmas 0.25 and 0.125 are exact in binary, so their texts are short and certain. The
  // second row fails yet carries a warning: its warnings cell must be filled although the numbers
  // before it and the sigmas after it are empty.
  SeriesRow good = good_row();
  good.add_warning("mostly-baseline");
  good.add_warning("to-at-end");
  good.results.sigma_opt = 0.25f;
  good.results.sigma_sym = 0.125f;
  good.results.has_sigmas = true;
  SeriesRow peak = failed_row(0, "No level set");
  peak.add_warning("peak");
  TableWriter writer(TableFormat::csv, true);
  std::string out;
  writer.write_header(out);
  writer.write_row("a", good, out);
  writer.write_row("b", peak, out);
  EXPECT_EQ(
      out,
      "file,status,n,t_opt,variance_opt,rms_opt,entropy_opt,noise_propagation,snr,extremum_opt,error_opt,"
      "extremum_sym,variance_sym,error_sym,warnings,sigma_opt,sigma_sym\r\n"
      "a,ok,9,0.5023122,6.863067e-06,0.002619746,-11.88936,7.34839,53.75599,5.001171,0.01925091,5.009089,"
      "2.95639e-05,0.03995518,mostly-baseline to-at-end,0.25,0.125\r\n"
      "b,No level set,,,,,,,,,,,,,peak,,\r\n");
  TableWriter json(TableFormat::jsonl, true);
  out.clear();
  json.write_row("b", peak, out);
  EXPECT_NE(out.find("\"warnings\":\"peak\",\"sigma_opt\":null,\"sigma_sym\":null}"), std::string::npos)
      << out;
  // The codes never overflow the cell's room: one that would is left out.
  SeriesRow full;
  // Forty codes of 14 characters with a blank between them would need 40 * 14 + 39 = 599
  // characters.
  for (int i = 0; i < 40; ++i) full.add_warning("few-level-sets");
  EXPECT_LE(full.warnings_text().size(), SeriesRow::WARNINGS_CAPACITY);
}

TEST(TableEscaping, EachFormatKeepsARowOnOneRecord) {
  const struct {
    std::string_view name;
    const char* tsv;
    const char* csv;
    const char* json;
  } cases[] = {
      {"plain.dat", "plain.dat", "plain.dat", "\"plain.dat\""},
      {"a,b.dat", "a,b.dat", "\"a,b.dat\"", "\"a,b.dat\""},
      {"say \"hi\".dat", "say \"hi\".dat", "\"say \"\"hi\"\".dat\"", "\"say \\\"hi\\\".dat\""},
      {"tab\there", "tab\\there", "tab\there", "\"tab\\there\""},
      {"line\nend", "line\\nend", "\"line\nend\"", "\"line\\nend\""},
      {"cr\rend", "cr\\rend", "\"cr\rend\"", "\"cr\\rend\""},
      {"back\\slash", "back\\\\slash", "back\\slash", "\"back\\\\slash\""},
      {"esc\x1b[0m", "esc\\x1b[0m", "esc\x1b[0m", "\"esc\\u001b[0m\""},
      {"del\x7f", "del\\x7f", "del\x7f", "\"del\x7f\""},
      {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"euro\xe2\x82\xac", "euro\xe2\x82\xac", "euro\xe2\x82\xac", "\"euro\xe2\x82\xac\""},
      {"g\xf0\x9d\x84\x9e", "g\xf0\x9d\x84\x9e", "g\xf0\x9d\x84\x9e", "\"g\xf0\x9d\x84\x9e\""},
      // Bytes that are not UTF-8, as Python's surrogateescape reads them.
      {"raw\xff", "raw\xff", "raw\xff", "\"raw\\udcff\""},
      {"cut\xc3", "cut\xc3", "cut\xc3", "\"cut\\udcc3\""},
      {"overlong\xc0\xaf", "overlong\xc0\xaf", "overlong\xc0\xaf", "\"overlong\\udcc0\\udcaf\""},
      {"surrogate\xed\xa0\x80", "surrogate\xed\xa0\x80", "surrogate\xed\xa0\x80",
       "\"surrogate\\udced\\udca0\\udc80\""},
      {"beyond\xf4\x90\x80\x80", "beyond\xf4\x90\x80\x80", "beyond\xf4\x90\x80\x80",
       "\"beyond\\udcf4\\udc90\\udc80\\udc80\""},
  };
  for (const auto& c : cases) {
    // New strings for each case, because the three functions append.
    std::string tsv, csv, json;
    append_tsv_text(c.name, tsv);
    append_csv_text(c.name, csv);
    append_json_string(c.name, json);
    EXPECT_EQ(tsv, c.tsv) << c.name;
    EXPECT_EQ(csv, c.csv) << c.name;
    EXPECT_EQ(json, c.json) << c.name;
  }
}

}  // namespace
}  // namespace kav::batch
