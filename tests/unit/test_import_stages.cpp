// SPDX-License-Identifier: MIT
// The importer's stages one at a time on small tables: the text from bytes,
// the layout recognisers, the column choice, the cells made numbers, the
// rows read and the series made; and the choices of ImportOptions that
// exclude each other.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/table_import.h"
#include "import/cell_numbers.h"
#include "import/column_choice.h"
#include "import/import_options.h"
#include "import/row_reading.h"
#include "import/series_making.h"
#include "import/table_layout.h"
#include "import/table_lines.h"

namespace kav::import::detail {
namespace {

// A table's text taken through the stages up to `through` (the layout, the
// columns, the rows), as the pipeline runs them.
struct Staged {
  enum class Through { layout, columns, rows };

  explicit Staged(std::string_view bytes, const ImportOptions& given = {}, Through through = Through::columns)
      : options(given) {
    EXPECT_EQ(text->load(std::string(bytes)), TableText::Status::loaded);
    layout.search_after = std::max({0, options.skip_lines, options.header_line});
    problem = recognise_layout(lines, options, layout, *series);
    if (problem || through == Through::layout) return;
    problem = choose_columns(lines, options, layout, *series);
    if (problem || through == Through::columns) return;
    reader = std::make_unique<RowReader>(lines, options, layout, *series);
    ColumnReading reading;
    problem = reader->first_t_kind(reading.t_kind);
    if (!problem) problem = reader->survey(reading);
    if (!problem) problem = reader->read_rows(reading);
  }

  ImportOptions options;
  std::unique_ptr<TableText> text = std::make_unique<TableText>();
  TableLines lines{*text};
  TableLayout layout;
  std::unique_ptr<ImportedSeries> series = std::make_unique<ImportedSeries>();
  std::unique_ptr<RowReader> reader;
  std::optional<ImportProblem> problem;
};

TEST(ImportStageText, BytesDecodedLineEndsAndTheDataEnd) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    std::vector<std::string> lines;
  } cases[] = {
      {"t,x\r\n1,2\r3,4\n", TextEncoding::utf8, {"t,x", "1,2", "3,4"}},
      {"\xEF\xBB\xBFt\n1\x1A"
       "2\n",
       TextEncoding::utf8_with_mark,
       {"t", "1"}},
      {std::string("\xFF\xFEt\0\n\0\xB0\0", 8), TextEncoding::utf16_le, {"t", "\xC2\xB0"}},
      {std::string("\xFE\xFF\0t\0\r\0\n\0x", 10), TextEncoding::utf16_be, {"t", "x"}},
      {"last line without an end", TextEncoding::utf8, {"last line without an end"}},
      // Empty lines of each end, a CR before CR LF: each end is one line's.
      {"a\r\r\n\n\r\nb\r", TextEncoding::utf8, {"a", "", "", "", "b"}},
      {"\n\n", TextEncoding::utf8, {"", ""}},
      {"", TextEncoding::utf8, {}},
  };
  for (const Case& c : cases) {
    const auto text = std::make_unique<TableText>();
    ASSERT_EQ(text->load(c.bytes), TableText::Status::loaded) << c.bytes;
    EXPECT_EQ(text->encoding(), c.encoding) << c.bytes;
    ASSERT_EQ(text->line_count(), static_cast<int>(c.lines.size())) << c.bytes;
    for (int i = 0; i < text->line_count(); ++i)
      EXPECT_EQ(text->line(i + 1), c.lines[static_cast<std::size_t>(i)]) << c.bytes;
  }
  const auto odd = std::make_unique<TableText>();
  EXPECT_EQ(odd->load(std::string("\xFF\xFEt\0x", 5)), TableText::Status::bad_encoding);
  EXPECT_EQ(odd->problem_line(), 1);
  EXPECT_EQ(odd->problem_column(), 2);
}

TEST(ImportStageLayout, TheRecognisersFindRowsNamesUnitsAndMetadata) {
  struct Case {
    const char* table;
    Delimiter delimiter;
    int start, rows_from, names, units, header, metadata, comments;
    bool json = false, numeric_header = false;
  } cases[] = {
      {"# run 7\nt;x\n1;2,5\n2;1,5\n", Delimiter::semicolon, 3, 3, 2, 0, 1, 0, 1},
      {"time,depth\ns,m\n1,2\n2,3\n3,4\n", Delimiter::comma, 3, 3, 1, 2, 2, 0, 0},
      // A line of metadata above the names: skipped and counted.
      {"Instrument: X1\nt,x\n1,2\n2,3\n3,4\n", Delimiter::comma, 3, 3, 2, 0, 2, 1, 0},
      // Column numbers as a header, as pandas writes a table without names.
      {"0\t1\n1\t2\n2\t3\n3\t4\n", Delimiter::tab, 2, 2, 1, 0, 1, 0, 0, false, true},
      // A row with a stray delimiter just above the run is a row, not header.
      {"t,x\n1,2,\n2,3\n3,4\n4,5\n", Delimiter::comma, 3, 2, 1, 0, 1, 0, 0},
      {"1 2\n2 3\n3 4\n", Delimiter::blanks, 1, 1, 0, 0, 0, 0, 0},
      // Under blanks a tab divides cells too: the first row, tab-delimited alone, starts the run.
      {"1\t2\n2 3\n3 4\n", Delimiter::blanks, 1, 1, 0, 0, 0, 0, 0},
      {"\n{\"t\": 1, \"x\": 2}\n{\"t\": 2, \"x\": 1}\n", Delimiter::blanks, 2, 2, 0, 0, 0, 0, 0, true},
      // Names, units and comments, as a plotting program writes them: units name nothing.
      {"Time\tSignal\ns\tmV\nrun 3\tfiltered\n0\t1\n1\t2\n2\t3\n", Delimiter::tab, 4, 4, 1, 2, 3, 1, 0},
      // Units composed or prefixed as loggers write them.
      {"time,acc,hum\nms,m/s^2,%RH\n1,2,3\n2,3,4\n3,4,5\n", Delimiter::comma, 3, 3, 1, 2, 2, 0, 0},
      {"time;p\n\xC2\xB5s;kPa\n1;2\n2;3\n3;4\n", Delimiter::semicolon, 3, 3, 1, 2, 2, 0, 0},
      // Two lines of words, the lower no units: the lower names, the upper is metadata.
      {"Instrument,X1\nt,x\n1,2\n2,3\n3,4\n", Delimiter::comma, 3, 3, 2, 0, 2, 1, 0},
      // Keys and values above a names line are metadata, not rows with a fault.
      {"Model,S1\nFirmware Version,1.26\nSample Rate,1.0E+03\nTIME,CH1\n1,2\n2,3\n3,4\n", Delimiter::comma, 5,
       5, 4, 0, 4, 3, 0},
      {"Channels\t1\t\nX_Value\tVoltage\tComment\n0.0\t2\n0.1\t3\n0.2\t4\n", Delimiter::tab, 3, 3, 2, 0, 2, 1,
       0},
      // Without a names line between, such a line may be a row with a fault: the rows start there.
      {"Sample Rate,1000\n1,2\n2,3\n3,4\n", Delimiter::comma, 2, 1, 0, 0, 0, 0, 0},
      // A line whose first cell is a number above the names stays a row with a fault.
      {"7,1.26\nt,x\n1,2\n2,3\n3,4\n", Delimiter::comma, 3, 1, 0, 0, 0, 0, 0},
      // One value a line under a start and an increment: a sample-numbered export.
      {"Start: 12.5\nIncrement: 0.002\n\n1\n2\n3\n", Delimiter::blanks, 4, 4, 0, 0, 2, 2, 0},
  };
  for (const Case& c : cases) {
    const Staged staged(c.table, {}, Staged::Through::layout);
    ASSERT_FALSE(staged.problem) << c.table << staged.problem->message;
    const ImportedSeries& series = *staged.series;
    EXPECT_EQ(series.delimiter, c.delimiter) << c.table;
    EXPECT_EQ(staged.layout.start, c.start) << c.table;
    EXPECT_EQ(staged.layout.rows_from, c.rows_from) << c.table;
    EXPECT_EQ(series.names_line, c.names) << c.table;
    EXPECT_EQ(series.units_line, c.units) << c.table;
    EXPECT_EQ(series.header_lines, c.header) << c.table;
    EXPECT_EQ(series.metadata_lines, c.metadata) << c.table;
    EXPECT_EQ(series.comment_lines, c.comments) << c.table;
    EXPECT_EQ(series.json_lines, c.json) << c.table;
    EXPECT_EQ(series.numeric_header, c.numeric_header) << c.table;
  }
  const Staged json("{\"when\": \"2024-03-04T10:00:00Z\", \"name\": \"a\", \"x\": 2}\n", {},
                    Staged::Through::layout);
  ASSERT_EQ(json.layout.json_keys.size(), 3u);
  EXPECT_TRUE(json.layout.json_keys[0].time_stamp);
  EXPECT_FALSE(json.layout.json_keys[1].number || json.layout.json_keys[1].time_stamp);
  EXPECT_TRUE(json.layout.json_keys[2].number);

  // Metadata in the first columns beside the data in the last two.
  const Staged scope("Record Length,3,,-1.0e-01,0.5,\nSource,CH1,,-0.9e-01,0.25,\n,,,-0.8e-01,0.5,\n", {},
                     Staged::Through::layout);
  ASSERT_FALSE(scope.problem) << scope.problem->message;
  EXPECT_EQ(scope.layout.data_from, 4);
  // Numbers with a few empty cells in a first column are data with missing values, not metadata.
  const Staged gaps("1,2,3\n,2,3\n3,2,3\n", {}, Staged::Through::layout);
  EXPECT_EQ(gaps.layout.data_from, 0);
  const Staged words("a,1,2,3\nb,1,2,3\nc,1,2,3\n", {}, Staged::Through::layout);
  EXPECT_EQ(words.layout.data_from, 0);  // no row where the first column ends
  const Staged twice("Start: 1\nIncrement: 0.5\nStart: 2\n1\n2\n3\n", {}, Staged::Through::layout);
  ASSERT_TRUE(twice.problem);
  EXPECT_EQ(twice.problem->line, 3);
  EXPECT_EQ(twice.problem->message.rfind("the start of the samples twice: \"1\" on line 1", 0), 0u)
      << twice.problem->message;
  const Staged still("Start: 1\nIncrement: 0\n1\n2\n3\n", {}, Staged::Through::layout);
  ASSERT_TRUE(still.problem);
  EXPECT_NE(still.problem->message.find("gives no step"), std::string::npos) << still.problem->message;

  const Staged none("t,x\n1,2 s\n", {}, Staged::Through::layout);
  ASSERT_TRUE(none.problem);
  EXPECT_EQ(none.problem->line, 2);
  EXPECT_EQ(none.problem->message.rfind("no data rows", 0), 0u) << none.problem->message;
}

TEST(ImportStageColumns, ChosenGivenAndIndexRule) {
  struct Case {
    const char* table;
    std::optional<ColumnName> t, x;
    int t_column, x_column, index_column;
    const char* t_name;
    const char* problem;  // its start, or "" for none
  } cases[] = {
      {"n,t,x\n0,5,2\n1,6,1\n2,7,2\n", {}, {}, 2, 3, 1, "t", ""},
      // Named like an index but not counting by one: the real t.
      {"n,x\n0,2\n2,1\n4,2\n", {}, {}, 1, 2, 0, "n", ""},
      {"id,x\n1,2\n2,1\n4,2\n", {}, {}, 1, 2, 0, "id", ""},
      {"sample,x\n0,2\n1,1\n2,2\n4,3\n", {}, {}, 1, 2, 0, "sample", ""},  // integer seconds with a gap
      {",x\n10,2\n11,1\n12,2\n", {}, {}, 1, 2, 0, "", ""},  // counting by one, but not from 0 or 1
      // Named like an index and counting by one: skipped.
      {"i\tt\tx\n1\t0.5\t2\n2\t1.5\t1\n3\t2.5\t2\n", {}, {}, 2, 3, 1, "t", ""},
      {"sample,time,x\n0,0.5,2\n1,1.5,1\n2,2.5,2\n", {}, {}, 2, 3, 1, "time", ""},
      // pandas, columns in levels and a named index: the index's name on a line of its own.
      {"channel,a,a\nquantity,t,x\nrun,,\n0,0.5,2\n1,1.5,1\n2,2.5,2\n", {}, {}, 2, 3, 1, "t", ""},
      // Counting by one, yet not named like an index: the real t.
      {"count,x,y\n0,2,1\n1,1,1\n2,2,1\n", {}, {}, 1, 2, 0, "count", ""},
      // Rows ending in a delimiter that the names line lacks: named from the first column.
      {"Time\tSignal\n0.1\t3\t\n0.2\t2\t\n0.3\t3\t\n", {}, {}, 1, 2, 0, "Time", ""},
      // Metadata beside the data: t and x from the columns with a number in every row.
      {"Record Length,3,,-0.1,0.5,\nSource,CH1,,-0.09,0.25,\n,,,-0.08,0.5,\n", {}, {}, 4, 5, 0, "", ""},
      // R's write.table: the names line one cell short, naming from the second on.
      {"\"t\",\"x\"\n\"1\",1,2\n\"2\",2,1\n\"3\",3,2\n", {}, {}, 2, 3, 1, "t", ""},
      {"Time,Value\n1,2\n2,1\n3,2\n", ColumnName{0, "value"}, ColumnName{0, "TIME"}, 2, 1, 0, "Value", ""},
      {"t,x\n1,2\n2,1\n3,2\n", ColumnName{3, ""}, ColumnName{1, ""}, 0, 0, 0, "", "--columns names column 3"},
      // A name in a trailing cell of the names line has no cell in the rows.
      {"t x y\n1 2\n2 1\n3 2\n", ColumnName{0, "x"}, ColumnName{0, "y"}, 0, 0, 0, "",
       "the column named \"y\" is column 3"},
      {"{\"a\": \"x\", \"t\": 1, \"v\": 2}\n", {}, {}, 2, 3, 0, "t", ""},
      {"{\"t\": 1, \"v\": 2}\n", ColumnName{0, "v"}, ColumnName{0, "w"}, 0, 0, 0, "", "no key \"w\""},
      // A first row without its value in a column: the column is judged by
      // its first value below (never the next column taken for it).
      {"t,x,y\n0,,5\n1,2,6\n2,3,7\n3,4,8\n", {}, {}, 1, 2, 0, "t", ""},
      {"t,x,y\nNaN,1,2\n0.1,3,4\n0.2,5,6\n", {}, {}, 1, 2, 0, "t", ""},
      {"t,flag,x\n0,,1\n1,,2\n2,E,3\n3,,4\n", {}, {}, 1, 3, 0, "t", ""},
      {"{\"t\": 0, \"x\": null}\n{\"t\": 1, \"x\": 2}\n", {}, {}, 1, 2, 0, "t", ""},
      {"{\"t\": 0, \"a\": null, \"x\": 1}\n{\"t\": 1, \"a\": \"on\", \"x\": 3}\n", {}, {}, 1, 3, 0, "t", ""},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.t_column = c.t;
    options.x_column = c.x;
    const Staged staged(c.table, options);
    if (*c.problem != '\0') {
      ASSERT_TRUE(staged.problem) << c.table;
      EXPECT_EQ(staged.problem->message.rfind(c.problem, 0), 0u) << staged.problem->message;
      continue;
    }
    ASSERT_FALSE(staged.problem) << c.table << staged.problem->message;
    EXPECT_EQ(staged.series->t_column, c.t_column) << c.table;
    EXPECT_EQ(staged.series->x_column, c.x_column) << c.table;
    EXPECT_EQ(staged.series->index_column, c.index_column) << c.table;
    EXPECT_EQ(staged.series->t_name, c.t_name) << c.table;
  }
  const Staged units("time;depth\ns;m\n1;2\n2;3\n3;4\n");
  EXPECT_EQ(units.series->t_unit, "s");
  EXPECT_EQ(units.series->x_unit, "m");
  // Under names given, units only right under them: a line further down is metadata.
  ImportOptions named;
  named.header_line = 1;
  const Staged far("time,depth\nsensor,2\nrun,7\n1,2\n2,3\n3,4\n", named);
  ASSERT_FALSE(far.problem) << far.problem->message;
  EXPECT_EQ(far.series->units_line, 0);
  EXPECT_EQ(far.series->x_name, "depth");
  EXPECT_EQ(far.series->x_unit, "");
  const Staged near("time,depth\ns,m\n1,2\n2,3\n3,4\n", named);
  EXPECT_EQ(near.series->units_line, 2);
  EXPECT_EQ(near.series->t_unit, "s");
  // Start and increment in the names line over a column of sample numbers: t from them.
  const Staged sequence("X,CH1,Start,Increment,\nSequence,Volt,-5e-04,1e-06\n0,2,,\n1,1,,\n2,2,,\n");
  ASSERT_FALSE(sequence.problem) << sequence.problem->message;
  EXPECT_TRUE(sequence.series->t_from_samples);
  EXPECT_EQ(sequence.series->t_unit, "Sequence");
  const Staged times(
      "X,CH1,Start,Increment,\nSecond,Volt,-5e-04,1e-06\n-5e-04,2,,\n-4e-04,1,,\n-3e-04,2,,\n");
  ASSERT_FALSE(times.problem) << times.problem->message;
  EXPECT_FALSE(times.series->t_from_samples);  // t holds the times themselves
  const Staged from_one("X,CH1,Start,Increment,\nSequence,Volt,-5e-04,1e-06\n1,2,,\n2,1,,\n3,2,,\n");
  ASSERT_TRUE(from_one.problem);
  EXPECT_EQ(from_one.problem->message.rfind("column 1 counts the samples from 1", 0), 0u)
      << from_one.problem->message;
  const Staged commented("time,depth\ns,m\nrun 3,filtered\n1,2\n2,3\n3,4\n", named);
  EXPECT_EQ(commented.series->units_line, 2);
  EXPECT_EQ(commented.series->x_unit, "m");
}

TEST(ImportStageCells, NumbersAndTimeStampsAsWritten) {
  ImportOptions options;
  ImportedSeries& series = *std::make_unique<ImportedSeries>().release();
  const std::unique_ptr<ImportedSeries> owner(&series);
  series.delimiter = Delimiter::semicolon;
  series.t_column = 1;
  series.x_column = 2;
  RowTexts texts;
  const auto row_of = [](std::string_view t, std::string_view x) {
    RowCells row;
    row.t = Cell{t, 1, false};
    row.x = Cell{x, 3, false};
    return row;
  };
  CellNumbers numbers(options, ColumnReading{});
  StoredRow stored;
  ASSERT_FALSE(numbers.convert(4, row_of("1,5", "2,25"), stored, texts, series));
  EXPECT_EQ(texts.kept(stored.t_text, stored.t_length), "1.5");
  EXPECT_EQ(texts.kept(stored.x_text, stored.x_length), "2.25");
  EXPECT_EQ(texts.kept(stored.t_cell, stored.t_cell_length), "1,5");
  EXPECT_EQ(stored.line, 4);
  const std::optional<ImportProblem> word = numbers.convert(5, row_of("2", "deep"), stored, texts, series);
  ASSERT_TRUE(word);
  EXPECT_EQ(word->column, 3);
  EXPECT_EQ(word->message, "not a number in column 2: \"deep\"");

  options.time_unit = TimeUnit::minutes;
  ColumnReading iso;
  iso.t_kind = StampKind::iso;
  CellNumbers stamps(options, iso);
  ASSERT_FALSE(stamps.convert(2, row_of("2024-03-04T10:00:00", "1"), stored, texts, series));
  EXPECT_EQ(series.time_origin, "2024-03-04T10:00:00");
  ASSERT_FALSE(stamps.convert(3, row_of("2024-03-04T10:01:30", "1"), stored, texts, series));
  EXPECT_EQ(texts.kept(stored.t_text, stored.t_length), "1.5");
  const std::optional<ImportProblem> zoned =
      stamps.convert(4, row_of("2024-03-04T10:02:00Z", "1"), stored, texts, series);
  ASSERT_TRUE(zoned);
  EXPECT_EQ(zoned->message.rfind("a time stamp with a zone where the first (line 2) has none", 0), 0u);

  struct Span {
    TimeSpan span;
    TimeUnit unit;
    const char* text;
  } spans[] = {
      {{false, 90, 500000000}, TimeUnit::seconds, "90.5"},
      {{true, 90, 0}, TimeUnit::minutes, "-1.5"},
      {{false, 1, 0}, TimeUnit::hours, "0.00027777777777777777"},
      {{false, 86400, 1}, TimeUnit::days, "1.0000000000000115"},
      {{false, 0, 0}, TimeUnit::days, "0"},
  };
  for (const Span& s : spans) EXPECT_EQ(time_text(s.span, s.unit), s.text);
}

TEST(ImportStageRows, TrailerMissingValuesAndCellCounts) {
  // Dropped by default, counted with the first line and the longest run of
  // them; a missing value in another column is no reason to drop a row.
  const char* gaps = "t,x,note\n1,2,\n2,NaN,a\n,3,\n\"\",4,\n5,5,NA\n6,null,\n7,8,\nEnd of data\n";
  const Staged dropped(gaps, {}, Staged::Through::rows);
  ASSERT_FALSE(dropped.problem) << dropped.problem->message;
  EXPECT_EQ(dropped.series->rows, 7);
  EXPECT_EQ(dropped.series->dropped, 4);
  EXPECT_EQ(dropped.series->first_dropped_line, 3);
  EXPECT_EQ(dropped.series->dropped_run, 3);
  EXPECT_EQ(dropped.series->dropped_run_from, 3);
  EXPECT_EQ(dropped.series->dropped_run_to, 5);
  EXPECT_EQ(dropped.series->trailer_lines, 1);
  ASSERT_EQ(dropped.reader->rows().size(), 3u);
  EXPECT_EQ(dropped.reader->rows()[1].line, 6);

  ImportOptions keep;
  keep.keep_missing = true;
  const Staged refused("t,x\n1,2\n2,NaN\n3,4\n", keep, Staged::Through::rows);
  ASSERT_TRUE(refused.problem);
  EXPECT_EQ(refused.problem->line, 3);
  EXPECT_EQ(
      refused.problem->message,
      "not a finite number in column 2: \"NaN\" (kav reads only finite numbers; without --keep-missing the "
      "row is dropped)");
  // A quoted empty cell is as empty as an unquoted one.
  const Staged quoted("t,x\n1,2\n2,\"\"\n3,4\n", keep, Staged::Through::rows);
  ASSERT_TRUE(quoted.problem);
  EXPECT_EQ(quoted.problem->message.rfind("empty cell in column 2", 0), 0u) << quoted.problem->message;
  // An infinity is a value kav cannot read, never a missing one.
  const Staged infinite("t,x\n1,2\n2,inf\n3,4\n", {}, Staged::Through::rows);
  ASSERT_TRUE(infinite.problem);
  EXPECT_EQ(infinite.problem->message,
            "not a finite number in column 2: \"inf\" (kav reads only finite numbers)");
  // A first row without t: the first t there is decides that t holds time stamps.
  const Staged stamps("time,x\n,1\n2024-03-04T10:00:00,2\n2024-03-04T10:00:01,3\n2024-03-04T10:00:02,4\n", {},
                      Staged::Through::rows);
  ASSERT_FALSE(stamps.problem) << stamps.problem->message;
  EXPECT_EQ(stamps.series->dropped, 1);
  EXPECT_EQ(stamps.series->time_origin_line, 3);

  const Staged stray("t,x\n1,2\n2,3\n3,4\n4,,5\n", {}, Staged::Through::rows);
  ASSERT_TRUE(stray.problem);
  EXPECT_EQ(stray.problem->line, 5);
  EXPECT_EQ(stray.problem->column, 3);
  EXPECT_EQ(stray.problem->message,
            "empty cell in column 2: this row has 3 cells, the first data row (line 2) has 2");

  ImportOptions first;
  first.first_rows = 2;
  const Staged counted("t,x\n1,2\n2,3\n3,4\n4,5\n", first, Staged::Through::rows);
  ASSERT_FALSE(counted.problem);
  EXPECT_EQ(counted.series->rows, 4);
  EXPECT_EQ(counted.reader->rows_counted_only(), 2);
}

TEST(ImportStageSeries, OffsetSubtractedOnTheTexts) {
  struct Case {
    ImportOptions::Offset offset;
    const char* value;
    const char* time_offset;
    const char* first_t;
  } cases[] = {
      {ImportOptions::Offset::none, "", "", "1700000000.25"},
      {ImportOptions::Offset::value, "1700000000", "1700000000", "0.25"},
      {ImportOptions::Offset::automatic, "", "1700000000", "0.25"},
      {ImportOptions::Offset::value, "0", "", "1700000000.25"},
      {ImportOptions::Offset::value, "0.0", "", "1700000000.25"},  // as Python writes 0
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.time_offset = c.offset;
    options.time_offset_value = c.value;
    Staged staged("1700000000.25 1\n1700000001.25 0\n1700000002.25 1\n", options, Staged::Through::rows);
    ASSERT_FALSE(staged.problem);
    ASSERT_FALSE(make_series(staged.reader->rows(), staged.reader->texts(), options, *staged.series));
    EXPECT_EQ(staged.series->time_offset, c.time_offset) << c.value;
    EXPECT_EQ(staged.series->count, 3);
    EXPECT_EQ(staged.series->t[0].text(), c.first_t) << c.value;
  }
}

// More than half the rows dropped: refused as likelier the wrong columns,
// unless --drop-missing says that the gaps are the record's.
TEST(ImportStageRows, MostRowsWithoutAValueAreRefused) {
  const auto series = std::make_unique<ImportedSeries>();
  const char* half = "t,x\n1,2\n2,\n3,\n4,5\n";  // 2 of 4: taken
  EXPECT_FALSE(import_table_bytes(half, {}, *series));
  EXPECT_EQ(series->dropped, 2);
  const char* most = "t,x\n1,2\n2,\n3,\n4,\n5,6\n";  // 3 of 5
  const std::optional<ImportProblem> refused = import_table_bytes(most, {}, *series);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->line, 3);
  EXPECT_EQ(
      refused->message,
      "3 of the 5 rows lack a value in t or x, columns 1 (t) and 2 (x), the first here: are they the columns "
      "meant? --columns names others; --drop-missing drops those rows all the same");
  ImportOptions drop;
  drop.drop_missing = true;
  EXPECT_FALSE(import_table_bytes(most, drop, *series));
  EXPECT_EQ(series->count, 2);
}

// By default the round offset is taken only where single precision does not
// hold t as written: merges two of them, or moves one by more than 1/1000 of
// the median step.
TEST(ImportStageSeries, AnOffsetByDefaultWhereSinglePrecisionLosesT) {
  struct Case {
    const char* table;
    const char* time_offset;
    bool needed;
    const char* first_t;
  } cases[] = {
      {"1700000000.25 1\n1700000001.25 0\n1700000002.25 1\n", "1700000000", true, "0.25"},
      // Moved by 0.03, more than 1/1000 of the step 20, less than of 40.
      {"1000000.03 1\n1000020.03 0\n1000040.03 1\n", "1000000", true, "0.03"},
      {"1000000.03 1\n1000040.03 0\n1000080.03 1\n", "", false, "1000000.03"},
      {"45000.53125 1\n45000.53131944 0\n45000.53138889 1\n", "45000", true, "0.53125"},
      // Lost, and no round offset keeps them: t written as they are.
      {"1 1\n20000000.5 0\n20000001.5 1\n20000002.5 1\n", "", true, "1"},
  };
  for (const Case& c : cases) {
    const ImportOptions options;  // --time-offset unset
    Staged staged(c.table, options, Staged::Through::rows);
    ASSERT_FALSE(staged.problem);
    ASSERT_FALSE(make_series(staged.reader->rows(), staged.reader->texts(), options, *staged.series));
    EXPECT_EQ(staged.series->time_offset, c.time_offset) << c.table;
    EXPECT_EQ(staged.series->time_offset_needed, c.needed) << c.table;
    EXPECT_EQ(staged.series->t[0].text(), c.first_t) << c.table;
    // The offset keeps them; where none does, the warning says so.
    const std::string warned = conversion_warnings("run.dat", *staged.series);
    EXPECT_EQ(warned.find("single precision") != std::string::npos, c.needed && *c.time_offset == '\0')
        << warned;
    if (c.needed && *c.time_offset == '\0') {
      EXPECT_NE(warned.find("; no round offset keeps them either"), std::string::npos) << warned;
    }
  }
}

TEST(ImportOptionsValue, WordsAndTheChoicesThatExcludeEachOther) {
  EXPECT_EQ(delimiter_from(";"), Delimiter::semicolon);
  EXPECT_EQ(delimiter_from("space"), Delimiter::blanks);
  EXPECT_FALSE(delimiter_from("pipe"));
  EXPECT_EQ(time_unit_from("min"), TimeUnit::minutes);
  EXPECT_FALSE(time_unit_from("m"));
  EXPECT_TRUE(is_range("1", "1"));
  EXPECT_FALSE(is_range("2", "1.5"));
  EXPECT_FALSE(is_range("1,5", "2"));  // an option writes a decimal point

  ImportOptions options;
  EXPECT_EQ(clash_of(options), OptionClash::none);
  options.first_rows = 5;
  options.around_minimum = 5;
  EXPECT_EQ(clash_of(options), OptionClash::first_and_around_minimum);
  options.around_minimum = 0;
  options.skip_lines = 1;
  options.header_line = 0;
  EXPECT_EQ(clash_of(options), OptionClash::skip_and_header_line);
  options.header_line = -1;
  options.t_column = ColumnName{2, ""};
  options.x_column = ColumnName{2, ""};
  EXPECT_EQ(clash_of(options), OptionClash::same_column);
  options.x_column = ColumnName{0, "2"};
  EXPECT_EQ(clash_of(options), OptionClash::none);
  options.keep_missing = true;
  EXPECT_EQ(clash_of(options), OptionClash::none);
  options.drop_missing = true;
  EXPECT_EQ(clash_of(options), OptionClash::keep_and_drop_missing);
}

}  // namespace
}  // namespace kav::import::detail
