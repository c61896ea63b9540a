// SPDX-License-Identifier: MIT
// Free-format records: leading column, item layout, continuation, and the
// console's consumed first column and pending line ends.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/memory_streams.h"
#include "output/console_output.h"
#include "output/free_format.h"

namespace kav {
namespace {

// The pieces of an expected line, joined (written out piece by piece so that
// blank counts stay visible).
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The lines of a file, gathered until text() passes them on.
struct FileCapture {
  MemoryOutput bytes;
  FileRecords records{bytes};
  std::string text() {
    records.flush_lines();
    return bytes.text();
  }
};

TEST(FreeFormatRecord, IntegerAndRealsLayout) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  write_integer_item(line, 1);
  write_real_item(line, 0.0f);
  write_real_item(line, 1.5f);
  end_output_record(line);
  const std::string expected =
      join({" ", blanks(12), "1", " ", "         .0000000", " ", "        1.5000000"});
  EXPECT_EQ(expected.size(), 50u);
  EXPECT_EQ(file.text(), join({expected, "\r\n"}));
}

TEST(FreeFormatRecord, LabelThenReal) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  const std::string label = "Optimum under Symmetry :  To(.5)= ";
  write_text_item(line, label.data(), static_cast<int>(label.size()));
  write_real_item(line, 12.5f);
  end_output_record(line);
  EXPECT_EQ(file.text(), join({" ", label, " ", blanks(7), "12.5000000\r\n"}));
  EXPECT_EQ(file.text().size(), 53u + 2u);
}

TEST(FreeFormatRecord, LevelSetRowOfMixedForms) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  for (const float v : {-0.4f, 0.4f, -1.0f, 0.0f}) write_real_item(line, v);
  end_output_record(line);
  EXPECT_EQ(file.text(), "  -4.000000E-001  4.000000E-001        -1.0000000          .0000000\r\n");
  EXPECT_EQ(file.text().size(), 67u + 2u);
}

TEST(FreeFormatRecord, IntegerFields) {
  struct Case {
    int value;
    const char* field;
  } cases[] = {{0, "           0"},
               {512, "         512"},
               {-7, "          -7"},
               {2147483647, "  2147483647"},
               {-2147483647 - 1, " -2147483648"}};
  for (const Case& c : cases) {
    FileCapture file;
    OutputLine line;
    begin_output_record(line, file.records);
    write_integer_item(line, c.value);
    end_output_record(line);
    EXPECT_EQ(file.text(), join({"  ", c.field, "\r\n"})) << c.value;
  }
}

TEST(FreeFormatRecord, FifthRealGoesOnAContinuationLine) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  for (int i = 0; i < 5; ++i) write_real_item(line, 1.0f);
  end_output_record(line);
  const std::string item = "         1.0000000";
  EXPECT_EQ(file.text(), join({" ", item, item, item, item, "\r\n", " ", item, "\r\n"}));
}

TEST(FreeFormatRecord, TextSplitsExactlyAtColumn80) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  const std::string text(85, 'x');
  write_text_item(line, text.data(), static_cast<int>(text.size()));
  end_output_record(line);
  EXPECT_EQ(file.text(), join({" ", std::string(79, 'x'), "\r\n", " ", std::string(6, 'x'), "\r\n"}));
}

TEST(FreeFormatRecord, NumericItemNeedsMoreRoomThanItsField) {
  // 62 characters used: 18 remain, more than the 17 of a fixed field.
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  const std::string text(61, 'x');
  write_text_item(line, text.data(), static_cast<int>(text.size()));
  write_real_item(line, 1.0f);
  end_output_record(line);
  EXPECT_EQ(file.text(), join({" ", text, "         1.0000000\r\n"}));
  // One more character leaves 17: the item moves to a new line.
  FileCapture second;
  begin_output_record(line, second.records);
  const std::string longer(62, 'x');
  write_text_item(line, longer.data(), static_cast<int>(longer.size()));
  write_real_item(line, 1.0f);
  end_output_record(line);
  EXPECT_EQ(second.text(), join({" ", longer, "\r\n", "          1.0000000\r\n"}));
}

// Counts the writes it is given, the bytes kept.
class CountingOutput final : public ByteOutput {
 public:
  void write(const char* bytes, std::size_t count) override {
    text.append(bytes, count);
    ++writes;
    if (count > largest) largest = count;
  }
  std::string text;
  int writes = 0;
  std::size_t largest = 0;
};

TEST(FileRecords, LinesAcrossBlocksArriveWholeAndInOrder) {
  // Lines of every length from 1 to 80 characters, their last character
  // telling them apart, over several blocks: each arrives once, in order,
  // with its CR LF, in a few large writes rather than one a line.
  CountingOutput output;
  FileRecords records(output);
  std::string expected;
  int lines = 0;
  for (int round = 0; round < 40; ++round) {
    for (int length = 1; length <= LINE_CAPACITY; ++length) {
      std::string text(static_cast<std::size_t>(length - 1), 'a' + static_cast<char>(round % 26));
      text += static_cast<char>('0' + lines % 10);
      write_text_record(records, text);
      const std::size_t first = length < LINE_CAPACITY ? text.size() : LINE_CAPACITY - 1;
      expected.append(" ").append(text, 0, first).append("\r\n");
      if (first < text.size()) expected.append(" ").append(text, first).append("\r\n");
      ++lines;
    }
  }
  // Nothing is lost before the block is passed on, and nothing is written
  // twice by a second flush.
  records.flush_lines();
  records.flush_lines();
  EXPECT_EQ(output.text, expected);
  EXPECT_GT(expected.size(), 16u * 8192u);
  EXPECT_LE(output.writes, static_cast<int>(expected.size() / (8192 - LINE_ROOM)) + 1);
}

TEST(FileRecords, AFullLineNeverRunsPastTheBlock) {
  // A few 4-byte lines (" x" CR LF), then full 80-character lines (82 bytes
  // with CR LF): some count of the short ones leaves every room from 0 to 81
  // bytes at the block's end. A full line must go to the next block when
  // fewer than its 82 bytes remain, so no write exceeds the block.
  for (int short_lines = 0; short_lines <= 41; ++short_lines) {
    CountingOutput output;
    FileRecords records(output);
    std::string expected;
    for (int i = 0; i < short_lines; ++i) {
      write_text_record(records, "x");
      expected += " x\r\n";
    }
    const std::string full(LINE_CAPACITY - 1, 'y');
    for (int i = 0; i < 150; ++i) {
      write_text_record(records, full);
      expected.append(" ").append(full).append("\r\n");
    }
    records.flush_lines();
    EXPECT_EQ(output.text, expected) << short_lines;
    EXPECT_LE(output.largest, FileRecords::BLOCK_SIZE) << short_lines;
  }
}

TEST(ConsoleOutput, FirstColumnConsumedAndLineEndsPending) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  write_text_record(console, " ");
  write_text_record(console, "abc");
  EXPECT_EQ(bytes.text(), " \r\nabc");
  console.write_prompt(" Give Input Filename: ");
  EXPECT_EQ(bytes.text(), " \r\nabc\r\nGive Input Filename: ");
  console.before_reply();
  console.after_reply();
  // No CR LF before the first line after a reply: the reply ended the line.
  console.write_prompt(" Enter the Output Filename: ");
  console.before_reply();
  console.after_reply();
  write_text_record(console, " ");
  console.finish_line();
  EXPECT_EQ(bytes.text(), " \r\nabc\r\nGive Input Filename: Enter the Output Filename:  \r\n");
}

TEST(ConsoleOutput, WaitingForAReplyEndsAPendingLine) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  write_text_record(console, "line");
  console.before_reply();
  EXPECT_EQ(bytes.text(), "line\r\n");
}

}  // namespace
}  // namespace kav
