// SPDX-License-Identifier: MIT
// kav-import's warnings about a series name that kav cannot take as it is,
// in the words of the name rules (common/file_name_rules.h), and about rows
// dropped for a missing value.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/table_import.h"

namespace kav::import {
namespace {

std::string warnings_for(const std::string& series) {
  const auto imported = std::make_unique<ImportedSeries>();
  imported->count = MAX_POINTS;
  imported->rows = MAX_POINTS;
  return conversion_warnings(series, *imported);
}

TEST(ImportWarnings, NamesThatKavCannotTake) {
  const std::string long_name = "dir/" + std::string(61, 'n');  // 65 characters
  struct Case {
    std::string series;
    std::string warning;  // "" for none about the name
  } cases[] = {
      {"out/con.dat",
       "kav-import: warning: kav takes the name con.dat for a device (CON, USER, ERR, LINE, LPT1, PRN, with "
       "any extension), not for this file: rename it\n"},
      {"a;b.dat",
       "kav-import: warning: kav refuses file names holding blanks or \" * + , ; = ?: rename a;b.dat\n"},
      {long_name, "kav-import: warning: kav takes names of at most 64 characters: name " + long_name +
                      " by a shorter path\n"},
      {"dir/" + std::string(60, 'n'), ""},
      {"console.dat", ""},
  };
  for (const Case& c : cases) {
    const std::string text = warnings_for(c.series);
    if (c.warning.empty()) {
      EXPECT_EQ(text.find("name"), std::string::npos) << c.series << ": " << text;
    } else {
      EXPECT_NE(text.find(c.warning), std::string::npos) << c.series << ": " << text;
    }
  }
}

// Rows dropped for a missing value are said where they change what the
// series is: a tenth of the rows or more, or a twentieth or more in a row.
TEST(ImportWarnings, SoManyRowsDroppedThatTheSeriesIsNotTheRecord) {
  struct Case {
    std::int32_t rows, dropped, run;
    bool said;
  } cases[] = {
      {10, 1, 1, true},    {11, 1, 1, false},  // a tenth
      {40, 2, 2, true},    {41, 2, 2, false},  // a twentieth in a row
      {400, 20, 1, false}, {400, 40, 1, true}, {400, 20, 20, true},
  };
  for (const Case& c : cases) {
    const auto imported = std::make_unique<ImportedSeries>();
    imported->count = MAX_POINTS;
    imported->rows = c.rows;
    imported->dropped = c.dropped;
    imported->dropped_run = c.run;
    imported->dropped_run_from = 7;
    imported->dropped_run_to = 6 + c.run;
    const std::string text = conversion_warnings("run.dat", *imported);
    EXPECT_EQ(text.find("dropped for a missing value") != std::string::npos, c.said)
        << c.dropped << " of " << c.rows << ", " << c.run << " in a row: " << text;
  }
  const auto outage = std::make_unique<ImportedSeries>();
  outage->rows = 200;
  outage->dropped = outage->dropped_run = 70;
  outage->dropped_run_from = 62;
  outage->dropped_run_to = 131;
  const std::string said = conversion_warnings("run.dat", *outage);
  EXPECT_NE(
      said.find("kav-import: warning: 70 of the 200 rows dropped for a missing value, 70 of them in a row "
                "(lines 62 to 131): the series is not the record as taken (kav draws a straight line over "
                "each gap); --keep-missing refuses such a table\n"),
      std::string::npos)
      << said;
}

}  // namespace
}  // namespace kav::import
