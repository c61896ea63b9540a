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

struct FileCapture {
  MemoryOutput bytes;
  FileRecords records{bytes};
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
  EXPECT_EQ(file.bytes.text(), join({expected, "\r\n"}));
}

TEST(FreeFormatRecord, LabelThenReal) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  const std::string label = "Optimum under Symmetry :  To(.5)= ";
  write_text_item(line, label.data(), static_cast<int>(label.size()));
  write_real_item(line, 12.5f);
  end_output_record(line);
  EXPECT_EQ(file.bytes.text(), join({" ", label, " ", blanks(7), "12.5000000\r\n"}));
  EXPECT_EQ(file.bytes.text().size(), 53u + 2u);
}

TEST(FreeFormatRecord, LevelSetRowOfMixedForms) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  for (const float v : {-0.4f, 0.4f, -1.0f, 0.0f}) write_real_item(line, v);
  end_output_record(line);
  EXPECT_EQ(file.bytes.text(), "  -4.000000E-001  4.000000E-001        -1.0000000          .0000000\r\n");
  EXPECT_EQ(file.bytes.text().size(), 67u + 2u);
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
    EXPECT_EQ(file.bytes.text(), join({"  ", c.field, "\r\n"})) << c.value;
  }
}

TEST(FreeFormatRecord, FifthRealGoesOnAContinuationLine) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  for (int i = 0; i < 5; ++i) write_real_item(line, 1.0f);
  end_output_record(line);
  const std::string item = "         1.0000000";
  EXPECT_EQ(file.bytes.text(), join({" ", item, item, item, item, "\r\n", " ", item, "\r\n"}));
}

TEST(FreeFormatRecord, TextSplitsExactlyAtColumn80) {
  FileCapture file;
  OutputLine line;
  begin_output_record(line, file.records);
  const std::string text(85, 'x');
  write_text_item(line, text.data(), static_cast<int>(text.size()));
  end_output_record(line);
  EXPECT_EQ(file.bytes.text(), join({" ", std::string(79, 'x'), "\r\n", " ", std::string(6, 'x'), "\r\n"}));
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
  EXPECT_EQ(file.bytes.text(), join({" ", text, "         1.0000000\r\n"}));
  // One more character leaves 17: the item moves to a new line.
  FileCapture second;
  begin_output_record(line, second.records);
  const std::string longer(62, 'x');
  write_text_item(line, longer.data(), static_cast<int>(longer.size()));
  write_real_item(line, 1.0f);
  end_output_record(line);
  EXPECT_EQ(second.bytes.text(), join({" ", longer, "\r\n", "          1.0000000\r\n"}));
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
