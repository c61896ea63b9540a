// SPDX-License-Identifier: MIT
// The names of a batch with reports, read ahead into memory: in the order of
// their sources, each list read once, within the limits of names and bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/name_reader.h"
#include "support/scratch_folder.h"

namespace kav::batch {
namespace {

NameSource name(const std::string& text) {
  return {NameSource::Kind::name, text};
}
NameSource list(const std::string& path) {
  return {NameSource::Kind::list_file, path};
}

struct Stored {
  bool ok = false;
  std::string problem;
  std::vector<std::string> names;  // a cut name followed by "(cut)"
};

Stored store(const std::vector<NameSource>& sources, const StoreLimits& limits) {
  Stored stored;
  NameReader reader(sources);
  EXPECT_TRUE(reader.open_lists(stored.problem)) << stored.problem;
  stored.ok = reader.store(stored.problem, limits);
  if (!stored.ok) return stored;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> names;
    SeriesName next;
    while (reader.next(next)) names.push_back(next.text + (next.too_long ? "(cut)" : ""));
    EXPECT_EQ(reader.count_names(), names.size());
    if (pass == 1) {
      EXPECT_EQ(names, stored.names) << "another pass after rewind()";
    }
    stored.names = names;
    reader.rewind();
  }
  return stored;
}

TEST(NameStore, KeepsTheOrderOfTheSourcesUpToEachLimitAndNoFurther) {
  support::ScratchFolder folder;
  folder.write_file("list", "b.dat\n\nc.dat\n" + std::string(LIST_NAME_CAPACITY + 1, 'n') + "\nd.dat");
  folder.write_file("empty", "");
  const std::string cut = std::string(LIST_NAME_CAPACITY, 'n') + "...";
  const std::vector<NameSource> sources = {name("a.dat"), list(folder / "list"), list(folder / "empty"),
                                           name("e.dat")};
  const std::vector<std::string> all = {"a.dat", "b.dat", "c.dat", cut + "(cut)", "d.dat", "e.dat"};
  const std::size_t bytes = 5 * 5 + cut.size();

  const struct {
    const char* what;
    StoreLimits limits;
    bool ok;
    std::string problem;
  } cases[] = {
      {"the default limits", {}, true, ""},
      {"exactly as many names as the limit", {6, bytes}, true, ""},
      {"one name more than the limit",
       {5, bytes},
       false,
       "the lists name more than 5 series, the most a batch with reports reads ahead; use --no-reports or "
       "split "
       "the lists"},
      {"one byte more than the limit",
       {6, bytes - 1},
       false,
       "the names of the lists take more than " + std::to_string(bytes - 1) +
           " bytes, the most a batch with reports reads ahead; use --no-reports or split the lists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Stored stored = store(sources, c.limits);
    EXPECT_EQ(stored.ok, c.ok);
    EXPECT_EQ(stored.problem, c.problem);
    if (c.ok) {
      EXPECT_EQ(stored.names, all);
    }
  }
}

}  // namespace
}  // namespace kav::batch
