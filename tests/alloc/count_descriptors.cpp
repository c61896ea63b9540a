// SPDX-License-Identifier: MIT
// Every file descriptor that a run opens is closed again, whichever way the
// run ends: the descriptors open in the process are counted before and after
// whole runs that succeed and that fail at each place where a file is open
// or about to be opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "in_process_run.h"

namespace kav_test {
namespace {

struct DescriptorCase {
  const char* name;
  const char* replies;
  int status;
};

TEST(Descriptors, EveryRunClosesWhatItOpened) {
  ScratchFolder folder;
  folder.enter();
  folder.write_file("nine.dat", read_example("nine_pairs.dat"));
  folder.write_file("bad.dat", "1 2\r\n3 x4\r\n5 6\r\n");
  folder.write_file("jump.dat", "0 1\r\n1 0\r\n1.0000001 1E38\r\n3 1\r\n");
  folder.write_file("rise.dat", "1 1\r\n2 2\r\n3 3\r\n4 4\r\n5 5\r\n");
  folder.write_file("two.dat", "1 2\r\n3 4\r\n");
  ASSERT_EQ(::mkdir("adir", 0755), 0);

  const DescriptorCase cases[] = {
      {"complete run", "nine.dat\nnine.rep\n", 0},
      {"report on the console", "nine.dat\nCON\n", 0},
      {"missing series", "none.dat\nnone.rep\n", 1},
      {"series is a directory", "adir\nadir.rep\n", 1},
      {"read error after the open", "/proc/self/mem\nmem.rep\n", 1},
      {"bad value", "bad.dat\nbad.rep\n", 1},
      {"too few points after the read", "two.dat\ntwo.rep\n", 1},
      {"overflow in the analysis", "jump.dat\njump.rep\n", 1},
      {"no level set", "rise.dat\nrise.rep\n", 1},
      {"report is the series", "nine.dat\n./nine.dat\n", 1},
      {"report is a directory", "nine.dat\nadir\n", 1},
      {"report in a missing directory", "nine.dat\nnodir/nine.rep\n", 1},
      {"report on a full disk", "nine.dat\n/dev/full\n", 1},
      {"end of input at the report prompt", "nine.dat\n", 1},
  };
  for (const DescriptorCase& c : cases) {
    const int before = open_descriptor_count();
    RunOutcome outcome;
    run_program(c.replies, outcome);
    EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.console.text();
    EXPECT_EQ(open_descriptor_count(), before) << c.name << ": a descriptor was left open";
  }
}

// With no descriptor left below the limit, the series cannot be opened: the
// run ends with "too many open files" and leaves the count as it was.
TEST(Descriptors, TooManyOpenFiles) {
  ScratchFolder folder;
  folder.enter();
  folder.write_file("nine.dat", read_example("nine_pairs.dat"));

  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  const int before = open_descriptor_count();
  // The lowest free descriptor is the one the run would get.
  rlimit lowered = original;
  lowered.rlim_cur = 0;
  while (::fcntl(static_cast<int>(lowered.rlim_cur), F_GETFD) != -1) ++lowered.rlim_cur;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  RunOutcome outcome;
  run_program("nine.dat\nnine.rep\n", outcome);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);

  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.console.text().find("? Error: File system error in file nine.dat\r\n"
                                        "  Error Code 1034, Status  0004\r\n"),
            std::string_view::npos)
      << outcome.console.text();
  EXPECT_EQ(open_descriptor_count(), before);
}

}  // namespace
}  // namespace kav_test
