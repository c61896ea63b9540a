// SPDX-License-Identifier: MIT
// kav-import's warnings about a series name that kav cannot take as it is,
// in the words of the name rules (common/file_name_rules.h).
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

}  // namespace
}  // namespace kav::import
