// SPDX-License-Identifier: MIT
// The output file written whole or not at all, by where its name leads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_failure.h"
#include "common/whole_file_output.h"
#include "support/file_text.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using support::file_text;
using support::write_text;

// Owns a fresh folder for one test and deletes it with everything inside at the end of the test.
// Not copyable, since two copies would both remove the same folder.
class Scratch {
 public:
  Scratch() {
    // A writable array, not a pointer to a literal, because mkdtemp overwrites the X's in place
    // with the unique part of the name.
    char pattern[] = "/tmp/kav-whole-file-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Every name in the folder, "name -> target" for a link.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      std::string name = entry.path().filename().string();
      // The test is on the entry itself, not on what it leads to, so a dangling or looping link is
      // listed too.
      if (entry.is_symlink()) name += " -> " + fs::read_symlink(entry.path()).string();
      found.push_back(name);
    }
    // Directory iteration has no set order; sorting lets the tests compare with a fixed list.
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  fs::path path_;
};

mode_t mode_of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Drops the file type bits and keeps the permission, set-id and sticky bits.
  return info.st_mode & 07777;
}

// 57 bytes: a 16-byte buffer fills three times and 9 bytes remain for the end.
constexpr std::string_view CONTENT = "new content, longer than the small buffer of the writer\r\n";

// Writes CONTENT to `path` through a 16-byte buffer, so that the bytes reach
// the file in several writes; then `before_commit` (which may fail), then
// commits. Returns the code of the failure, or 0.
int write_file(
    const std::string& path, const FileIdentity& protected_file = {}, void (*before_commit)() = [] {}) {
  char buffer[16];
  try {
    // Declared inside the try block, so a failure destroys the file before the handler returns,
    // and the caller sees the folder as the destructor left it.
    WholeFile file(buffer);
    file.open(path, "label", protected_file);
    WholeFileOutput output(file);
    output.write(CONTENT.data(), CONTENT.size());
    before_commit();
    file.commit();
  } catch (const RunFailure& failure) {
    return failure.code();
  }
  return 0;
}

TEST(WholeFile, ANewFileGetsTheUsualModeUnderTheUmask) {
  Scratch scratch;
  // The umask belongs to the whole process, so it is put back right after the write, before any
  // check.
  const mode_t mask = ::umask(027);
  EXPECT_EQ(write_file(scratch / "r.rep"), 0);
  ::umask(mask);
  EXPECT_EQ(file_text(scratch / "r.rep"), CONTENT);
  // 0666 with the bits of 027 cleared is 0640.
  EXPECT_EQ(mode_of(scratch / "r.rep"), 0640u);
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.rep"});
}

TEST(WholeFile, AnExistingFileIsReplacedAndKeepsItsPermissionBits) {
  Scratch scratch;
  write_text(scratch / "r.rep", "old");
  ::chmod((scratch / "r.rep").c_str(), 0604);
  // With the common umask 022 a new file would get 0644, so 0604 shows that the old bits were
  // carried over.
  EXPECT_EQ(write_file(scratch / "r.rep"), 0);
  EXPECT_EQ(file_text(scratch / "r.rep"), CONTENT);
  EXPECT_EQ(mode_of(scratch / "r.rep"), 0604u);
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.rep"});
}

TEST(WholeFile, AFailureBeforeTheCommitKeepsTheOldFileAndLeavesNoTemporary) {
  Scratch scratch;
  write_text(scratch / "r.rep", "old");
  // The failure comes once all the content has been handed over, leaving only the commit undone.
  EXPECT_EQ(write_file(scratch / "r.rep", {}, [] { report_arithmetic_fault(FAULT_OVERFLOW); }),
            FAULT_OVERFLOW);
  EXPECT_EQ(file_text(scratch / "r.rep"), "old");
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.rep"});
}

TEST(WholeFile, ALinkToAFileReplacesTheFileAndKeepsTheLink) {
  Scratch scratch;
  fs::create_directory(scratch / "d");
  write_text(scratch / "d/target.rep", "old");
  ::chmod((scratch / "d/target.rep").c_str(), 0600);
  fs::create_symlink("d/target.rep", scratch / "link.rep");
  // Two hops, link2.rep to link.rep to d/target.rep; each relative target is resolved from the
  // folder of its link, not from the working directory.
  fs::create_symlink("link.rep", scratch / "link2.rep");
  EXPECT_EQ(write_file(scratch / "link2.rep"), 0);
  EXPECT_EQ(file_text(scratch / "d/target.rep"), CONTENT);
  EXPECT_EQ(mode_of(scratch / "d/target.rep"), 0600u);
  // A link overwritten by a regular file would be listed without its arrow.
  EXPECT_EQ(scratch.names(),
            (std::vector<std::string>{"d", "link.rep -> d/target.rep", "link2.rep -> link.rep"}));
  EXPECT_EQ(fs::directory_iterator(scratch / "d")->path().filename(), "target.rep");
}

TEST(WholeFile, RefusedDestinationsAreLeftAsTheyWere) {
  struct Case {
    const char* what;
    const char* name;
    // The same missing path gives 1033 when named directly (missing/r.rep) but 1035 when reached
    // through the link nowhere.rep.
    int code;
  } cases[] = {
      {"a dangling link", "dangling.rep", 1035},
      {"a link to a missing directory", "nowhere.rep", 1035},
      {"a directory", "d", 1035},
      {"a link to a directory", "to_d", 1035},
      {"the protected file by a link", "to_series", 1035},
      {"a missing directory on the way", "missing/r.rep", 1033},
      {"a file on the way", "series.dat/r.rep", 1033},
      {"a link loop", "loop", 1030},
  };
  Scratch scratch;
  fs::create_directory(scratch / "d");
  write_text(scratch / "series.dat", "series");
  fs::create_symlink("gone.rep", scratch / "dangling.rep");
  fs::create_symlink("missing/r.rep", scratch / "nowhere.rep");
  fs::create_symlink("d", scratch / "to_d");
  fs::create_symlink("series.dat", scratch / "to_series");
  fs::create_symlink("loop", scratch / "loop");
  // Taken once the setup is complete; every case shares this folder, so each must leave it
  // unchanged for the next.
  const std::vector<std::string> before = scratch.names();
  struct stat series {};
  ::stat((scratch / "series.dat").c_str(), &series);
  for (const Case& c : cases) {
    // The identity comes from series.dat itself, so to_series must be recognised by the file it
    // reaches, not by its name.
    EXPECT_EQ(write_file(scratch / c.name, FileIdentity::of(series)), c.code) << c.what;
    EXPECT_EQ(scratch.names(), before) << c.what;
  }
  // The listing covers only the top folder, so a temporary left inside d needs its own check.
  EXPECT_TRUE(fs::is_empty(scratch / "d"));
  EXPECT_EQ(file_text(scratch / "series.dat"), "series");
}

TEST(WholeFile, FortyLinksAreFollowedAndTheFortyFirstIsALoop) {
  // As many links as the kernel follows in one path: a chain of 40 leads to
  // the file, one more fails as a loop does and leaves the file as it was.
  Scratch scratch;
  for (const int count : {40, 41}) {
    const std::string target = "target" + std::to_string(count) + ".rep";
    write_text(scratch / target, "old");
    const auto link = [&](int i) { return "chain" + std::to_string(count) + "." + std::to_string(i); };
    fs::create_symlink(target, scratch / link(count));
    for (int i = count - 1; i >= 1; --i) fs::create_symlink(link(i + 1), scratch / link(i));
    EXPECT_EQ(write_file(scratch / link(1)), count == 40 ? 0 : 1030) << count << " links";
    EXPECT_EQ(file_text(scratch / target), count == 40 ? std::string(CONTENT) : "old") << count << " links";
  }
}

// Writes CONTENT where no file stands (a file kept); `meanwhile` runs between
// the opening and the commit. Whether the file was written.
bool write_new_file(
    const std::string& path, void (*meanwhile)() = [] {}) {
  char buffer[16];
  WholeFile file(buffer);
  if (!file.open(path, "label", {}, WholeFile::ExistingFile::keep)) return false;
  WholeFileOutput output(file);
  output.write(CONTENT.data(), CONTENT.size());
  meanwhile();
  return file.commit();
}

TEST(WholeFile, AFileThatMustNotReplaceOneKeepsWhateverStandsAtTheName) {
  Scratch scratch;
  EXPECT_TRUE(write_new_file(scratch / "new.svg"));
  EXPECT_EQ(file_text(scratch / "new.svg"), CONTENT);
  write_text(scratch / "old.svg", "old");
  EXPECT_FALSE(write_new_file(scratch / "old.svg"));
  EXPECT_EQ(file_text(scratch / "old.svg"), "old");
  // A file that takes the name while the new one is written stays too.
  static std::string racing;
  racing = scratch / "raced.svg";
  EXPECT_FALSE(write_new_file(racing, [] { write_text(racing, "raced"); }));
  EXPECT_EQ(file_text(racing), "raced");
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"new.svg", "old.svg", "raced.svg"}));
  EXPECT_TRUE(write_new_file("/dev/null")) << "a device is no file to keep";
}

TEST(WholeFile, DevicesAreWrittenInPlace) {
  EXPECT_EQ(write_file("/dev/null"), 0);
  // Opening /dev/full succeeds and writing to it fails for lack of space, which exercises the
  // write error.
  EXPECT_EQ(write_file("/dev/full"), CODE_DEVICE_FULL);
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  // Still a character device: renaming a temporary over it would have left a regular file.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}  // namespace
}  // namespace kav
