// SPDX-License-Identifier: MIT
// kav-import's reading of a file's bytes: gzip decompressed (members,
// padding, damage, the bound on what it may grow to), other formats known by
// their magic, the UTF-16 hint, and a JSON array read one object a line with
// its places taken back to the file.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/table_import.h"
#include "import/gzip_input.h"
#include "import/input_format.h"
#include "import/json_array.h"
#include "verification/gzip_bytes.h"

namespace kav::import {
namespace {

using verification::gzip_bytes;
using namespace std::string_literals;

// A file in memory holding the bytes, at its start (closed by the caller).
int file_of(std::string_view bytes) {
  const int fd = memfd_create("kav-import-test", 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);
  return fd;
}

std::optional<ImportProblem> import_bytes(std::string_view bytes, ImportedSeries& series) {
  const int fd = file_of(bytes);
  std::optional<ImportProblem> problem = import_table(fd, ImportOptions{}, series);
  close(fd);
  return problem;
}

std::string problem_text(const std::optional<ImportProblem>& problem) {
  if (!problem) return "read";
  return std::to_string(problem->line) + ":" + std::to_string(problem->column) + ": " + problem->message;
}

TEST(ImportInputFormat, KnownFormatsByTheirMagicAndTablesThatLookLikeThem) {
  const std::string zip_entry = "PK\x03\x04\x14\0\0\0\0\0"s + std::string(20, '\0');
  struct Case {
    std::string bytes;
    const char* name;  // nullptr: not a known format, read as a table
  } cases[] = {
      {zip_entry + "[Content_Types].xml...PK\x03\x04...xl/workbook.xml", "an xlsx workbook (zipped XML)"},
      {zip_entry.substr(0, 30) + "mimetypeapplication/vnd.oasis.opendocument.spreadsheetPK",
       "an ods spreadsheet (OpenDocument)"},
      {zip_entry.substr(0, 30) + "mimetypeapplication/vnd.oasis.opendocument.textPK",
       "an OpenDocument file (zipped XML)"},
      {zip_entry + "word/document.xml", "a docx document (zipped XML)"},
      {zip_entry + "data.csv", "a zip archive"},
      {"PK\x05\x06"s + std::string(18, '\0'), "a zip archive"},  // an empty one
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(8, '\0'),
       "an xls workbook or another Office 97-2003 document"},
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", "a PDF document"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "a PNG image"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "a JPEG image"},
      {"GIF89a\x01\0\x01\0"s, "a GIF image"},
      {"II*\0\x08\0\0\0"s, "a TIFF image"},
      {"MM\0*\0\0\0\x08"s, "a TIFF image"},
      {"BM\x36\0\0\0\0\0\0\0\x36\0\0\0"s, "a BMP image"},
      {"\x89HDF\r\n\x1A\n\0\0\0\0"s, "an HDF5 file (netCDF-4 and MATLAB 7.3 files are HDF5 too)"},
      {"MATLAB 7.3 MAT-file"s + std::string(493, ' ') + "\x89HDF\r\n\x1A\n",
       "an HDF5 file (netCDF-4 and MATLAB 7.3 files are HDF5 too)"},
      {"CDF\x01\0\0\0\0"s, "a netCDF file"},
      {"SQLite format 3\0\x10\0"s, "an SQLite database"},
      {"BZh91AY&SY\x12\x34"s, "a bzip2-compressed file"},
      {"\xFD"
       "7zXZ\0\0"s,
       "an xz-compressed file"},
      {"7z\xBC\xAF\x27\x1C\0\x04"s, "a 7z archive"},
      {"\x28\xB5\x2F\xFD\x20\x05"s, "a zstd-compressed file"},
      {"\x93NUMPY\x01\0v\0"s, "a NumPy array file (.npy)"},
      {"SIMPLE  =                    T / conforms", "a FITS file"},
      {std::string(257, '\0') + "ustar\0"
                                "00"s,
       "a tar archive"},
      {"MATLAB 5.0 MAT-file, Platform: GLNXA64"s + std::string(78, ' ') + std::string(8, '\0') +
           "\x00\x01IM"s,
       "a MATLAB MAT-file"},
      {"PAR1\x15\x04\x15\x10\x15\x14PAR1"s, "a Parquet file"},
      {"\x1F\x8B\x08\0\0\0\0\0"s, "a gzip file"},  // as it is met inside another
      {"\x1F\x8B\x07\0\0\0\0\0"s, "a gzip file of an unknown compression method"},
      // Tables whose first cell starts as some magic does.
      {"BMP280 temperature,x\n1,2\n", nullptr},
      {"BM,x\n1,2\n", nullptr},
      {"PAR1,PAR2\n1,2\n", nullptr},
      {"BZh9 counts\n1 2\n", nullptr},
      {"MATLAB 5.0 MAT-file export\n1 2\n", nullptr},
      {"MATLAB 5.0 MAT-file"s + std::string(107, ' ') + "IM\n1 2\n", nullptr},  // no binary version
      {"CDF values\n1 2\n", nullptr},
      {"PK,x\n1,2\n", nullptr},
      {"SIMPLE test\n1 2\n", nullptr},
      {"t,x\n1,2\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<KnownFormat> format = known_binary_format(c.bytes);
    if (c.name == nullptr) {
      EXPECT_FALSE(format.has_value()) << c.bytes << " taken as " << format->name;
      continue;
    }
    ASSERT_TRUE(format.has_value()) << c.name;
    EXPECT_EQ(format->name, c.name);
    EXPECT_FALSE(format->advice.empty()) << c.name;
  }
}

TEST(ImportInputFormat, Utf16HintOnlyWhereNulBytesAlternate) {
  struct Case {
    std::string bytes;
    bool alternate;
  } cases[] = {
      {"t\0,\0x\0\n\0001\0,\0002\0\n\0"s, true},                     // UTF-16 LE without a mark
      {"\0t\0,\0x\0\n\0001\0,\0002"s, true},                         // and BE
      {"\0t\0,\0x\0\n\0001\0,\0002\0\xE4"s, true},                   // one non-ASCII letter
      {"t,x\n1,2\n", false},                                         // no NUL at all
      {"t,x\n1\0,2\n"s, false},                                      // one stray NUL
      {"\x1F\x8B\x08\0\0\0\0\0\0\x03\x2B\xD1\xA9\xE0\x32"s, false},  // binary: NULs on both sides
      {"t\0,\0x\0\n\0\0001\0,\0002\0"s, false},                      // a NUL out of step
      {"\x05\0\0\0\x07\0\0\0\x09\0\0\0\x0B\0\0\0"s, false},          // 32-bit integers: NULs on both sides
      {"\0\0\0\x05\0\0\0\x07\0\0\0\x09\0\0\0\x0B"s, false},          // and big-endian
      {"\0"s, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nul_bytes_alternate(c.bytes), c.alternate) << testing::PrintToString(c.bytes);
  }
}

TEST(ImportGzip, MembersPaddingAndDamage) {
  const std::string one = gzip_bytes("t,x\n1,2\n");
  const std::string two = gzip_bytes("3,4\n");
  std::string bad_crc = one;
  bad_crc[bad_crc.size() - 8] ^= 1;
  std::string bad_length = one;
  bad_length[bad_length.size() - 4] ^= 1;
  std::string bad_data = one;
  bad_data[10] = '\xFF';  // a block type that deflate does not have
  using Status = GzipResult::Status;
  struct Case {
    const char* what;
    std::string bytes;
    Status status;
    std::string text;
    std::size_t at;
  } cases[] = {
      {"one member", one, Status::inflated, "t,x\n1,2\n", 0},
      {"two members, as cat a.gz b.gz writes them", one + two, Status::inflated, "t,x\n1,2\n3,4\n", 0},
      {"an empty member between", one + gzip_bytes("") + two, Status::inflated, "t,x\n1,2\n3,4\n", 0},
      {"zero padding after the last", one + std::string(512, '\0'), Status::inflated, "t,x\n1,2\n", 0},
      {"other bytes after the last", one + "junk", Status::trailing_bytes, "", one.size()},
      {"cut inside the header", one.substr(0, 6), Status::truncated, "", 0},
      {"cut inside the data", one.substr(0, 14), Status::truncated, "", 0},
      {"cut before the length", one.substr(0, one.size() - 2), Status::truncated, "", 0},
      {"cut inside the second member", one + two.substr(0, 12), Status::truncated, "", 0},
      {"a CRC that does not match", bad_crc, Status::corrupt, "", 0},
      {"a length that does not match", bad_length, Status::corrupt, "", 0},
      {"data that is not deflate", bad_data, Status::corrupt, "", 0},
  };
  for (const Case& c : cases) {
    std::string text;
    const GzipResult result = inflate_gzip(c.bytes, 1000, text);
    EXPECT_EQ(result.status, c.status) << c.what;
    if (c.status == Status::inflated) {
      EXPECT_EQ(text, c.text) << c.what;
    } else if (c.status == Status::trailing_bytes) {
      EXPECT_EQ(result.at, c.at) << c.what;
    } else if (c.status == Status::corrupt) {
      EXPECT_FALSE(result.detail.empty()) << c.what;
    }
  }
  std::string text;
  EXPECT_EQ(inflate_gzip(bad_crc, 1000, text).detail, "incorrect data check");
  EXPECT_EQ(inflate_gzip(bad_length, 1000, text).detail, "incorrect length check");
}

// The text stops growing at the capacity, in one member or over many.
TEST(ImportGzip, NeverMoreTextThanTheCapacity) {
  const std::size_t capacity = 200000;  // more than one chunk of inflated text
  std::string text;
  EXPECT_EQ(inflate_gzip(gzip_bytes(std::string(capacity, '1')), capacity, text).status,
            GzipResult::Status::inflated);
  EXPECT_EQ(text.size(), capacity);
  EXPECT_EQ(inflate_gzip(gzip_bytes(std::string(capacity + 1, '1')), capacity, text).status,
            GzipResult::Status::too_large);
  const std::string half = gzip_bytes(std::string(capacity / 2, '1'));
  EXPECT_EQ(inflate_gzip(half + half, capacity, text).status, GzipResult::Status::inflated);
  EXPECT_EQ(inflate_gzip(half + half + gzip_bytes("1"), capacity, text).status,
            GzipResult::Status::too_large);
}

TEST(ImportGzip, ATableReadAsItsPlainTextWouldBe) {
  const std::string table = "time;level\n0;4,5\n1;1,5\n2;0,5\n3;1,5\n4;4,5\n";
  static ImportedSeries plain, compressed;
  ASSERT_FALSE(import_bytes(table, plain));
  ASSERT_FALSE(import_bytes(gzip_bytes(table), compressed));
  EXPECT_FALSE(plain.gzip);
  EXPECT_TRUE(compressed.gzip);
  ASSERT_EQ(compressed.count, plain.count);
  for (int i = 0; i < plain.count; ++i) {
    EXPECT_EQ(compressed.t[i].text(), plain.t[i].text());
    EXPECT_EQ(compressed.x[i].text(), plain.x[i].text());
    EXPECT_EQ(compressed.line[i], plain.line[i]);
  }
  EXPECT_EQ(compressed.t_name, "time");
  // A refusal in the text is placed as in the plain file.
  EXPECT_EQ(problem_text(import_bytes(gzip_bytes("t,x\n1,2\n2,?\n3,4\n"), compressed)),
            problem_text(import_bytes("t,x\n1,2\n2,?\n3,4\n", plain)));
}

TEST(ImportGzip, RefusalsOfTheWholeFile) {
  static ImportedSeries series;
  const std::string table = gzip_bytes("t,x\n1,2\n");
  const std::string zip = "PK\x03\x04"s + std::string(26, '\0') + "xl/workbook.xml";
  struct Case {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {table.substr(0, table.size() - 3),
       "0:0: a gzip file cut short: it ends inside its compressed data (copied or downloaded only in part?)"},
      {table + "x", "0:0: a gzip file with bytes that are not gzip after its end, from byte " +
                        std::to_string(table.size())},
      {gzip_bytes(zip),
       "0:0: an xlsx workbook (zipped XML) inside the gzip file, not a text table: save it as CSV (in the "
       "spreadsheet: Save As, CSV) and read that"},
      {gzip_bytes(table),
       "0:0: a gzip file inside the gzip file, not a text table: decompress it first and read "
       "the table it holds"},
      {gzip_bytes(std::string((std::size_t{64} << 20) + 1, '\n'), 1),
       "0:0: a gzip file that decompresses to more than 64 MiB: kav reads 512 pairs; export the part you "
       "need"},
      {zip,
       "0:0: an xlsx workbook (zipped XML), not a text table: save it as CSV (in the spreadsheet: Save As, "
       "CSV) and read that"},
  };
  for (const Case& c : cases) EXPECT_EQ(problem_text(import_bytes(c.bytes, series)), c.problem);
}

TEST(ImportJsonArray, SplitOneObjectALineAndPlacesInTheFile) {
  const std::string pretty = "[\n  {\n    \"t\": 1,\n    \"x\": 2\n  },\r\n  {\"t\": 2, \"x\": 3}\n]\n";
  JsonArray array;
  std::string lines;
  ASSERT_TRUE(JsonArray::opens(pretty));
  ASSERT_FALSE(array.split(pretty, lines));
  EXPECT_EQ(lines, "{     \"t\": 1,     \"x\": 2   }\n{\"t\": 2, \"x\": 3}\n");
  struct Place {
    int line, column, file_line, file_column;
  } places[] = {
      {1, 1, 2, 3},    // the first object's {
      {1, 7, 3, 5},    // "t"
      {1, 19, 4, 5},   // "x", two lines down
      {1, 28, 5, 3},   // its }
      {2, 1, 6, 3},    // after a CR LF
      {2, 15, 6, 17},  // 3
  };
  for (const Place& p : places) {
    const JsonArray::Place place = array.position(p.line, p.column);
    EXPECT_EQ(place.line, p.file_line) << p.line << ":" << p.column;
    EXPECT_EQ(place.column, p.file_column) << p.line << ":" << p.column;
  }
  // On one line, after a byte-order mark (which the lines keep).
  const std::string one_line = "\xEF\xBB\xBF[{\"t\":1,\"x\":2},{\"t\":2,\"x\":\"a,b}\"}]";
  ASSERT_FALSE(array.split(one_line, lines));
  EXPECT_EQ(lines, "\xEF\xBB\xBF{\"t\":1,\"x\":2}\n{\"t\":2,\"x\":\"a,b}\"}\n");
  EXPECT_EQ(array.position(2, 12).line, 1);
  EXPECT_EQ(array.position(2, 12).column, 27);
}

TEST(ImportJsonArray, WhatIsNoArrayOfObjects) {
  struct Case {
    std::string text;
    bool opens;
    const char* problem;  // nullptr: split
  } cases[] = {
      {"[{\"t\":1}]", true, nullptr},
      {" \r\n[ \n{\"t\":[1,{\"a\":\"]\"}]}\n] \n", true, nullptr},
      {"[{\"t\":\"\\\"}\"}]", true, nullptr},  // an escaped quote inside a string
      {"[]", true, "1:2: not a JSON array of objects here: an object was expected, the array is empty"},
      {"[{\"t\":1} {\"t\":2}]", true,
       "1:10: not a JSON array of objects here: a comma or ] after the object"},
      {"[{\"t\":1},]", true, "1:10: not a JSON array of objects here: an object { was expected"},
      {"[{\"t\":1},\n 2]", true, "2:2: not a JSON array of objects here: an object { was expected"},
      {"[{\"t\":1}]\nx", true, "2:1: not a JSON array of objects here: nothing after the array"},
      {"[{\"t\":1},\n  {\"t\":[2}\n", true,
       "2:3: not a JSON array of objects here: the object is not closed"},
      {"[{\"t\":\"a\nb\"}]", true, "1:9: not a JSON array of objects here: a line end inside a string"},
      {"[[0, 4],\n [1, 1]]", true,
       "1:2: not a JSON array of objects here: an object { was expected, not an array (rows as arrays are "
       "not "
       "read: write objects or CSV)"},
      {"[1, 2]", false, nullptr},
      {"[t,x]\n1,2\n", false, nullptr},
      {"{\"t\":1}", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonArray::opens(c.text), c.opens) << c.text;
    if (!c.opens) continue;
    JsonArray array;
    std::string lines;
    const auto problem = array.split(c.text, lines);
    const std::string said = problem ? std::to_string(problem->line) + ":" + std::to_string(problem->column) +
                                           ": " + problem->message
                                     : "split";
    EXPECT_EQ(said, c.problem ? c.problem : "split") << c.text;
  }
}

TEST(ImportJsonArray, RowsAndRefusalsAtTheFileLines) {
  static ImportedSeries series;
  ASSERT_FALSE(import_bytes(
      "[\n {\"t\": 0, \"x\": 4},\n {\"t\": 1, \"x\": 1},\n\n {\"t\": 2,\n  \"x\": 0}\n]", series));
  EXPECT_TRUE(series.json_lines && series.json_array);
  ASSERT_EQ(series.count, 3);
  EXPECT_EQ(series.line[0], 2);
  EXPECT_EQ(series.line[2], 5);
  EXPECT_EQ(series.first_row_line, 2);
  EXPECT_EQ(series.x[2].text(), "0");
  EXPECT_EQ(problem_text(import_bytes("[{\"t\": 0, \"x\": 4},\n {\"t\": 1,\n  \"x\": \"q\"}]", series)),
            "3:8: not a number in column 2: \"q\"");
}

}  // namespace
}  // namespace kav::import
