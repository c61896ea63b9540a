// SPDX-License-Identifier: MIT
// kav._read_table: read_table's keywords made into the import's options
// (each refusal names its keyword), the table read from a path or from bytes
// by the importer, and what it decided as a dict; the importer's refusals
// with its options named as keywords (import/option_keywords.h).
#include "python/table_reading.h"

#include <fcntl.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/capacity.h"
#include "common/descriptor.h"
#include "common/floating_point_mode.h"
#include "engine/table_import.h"
#include "kav/types.h"
#include "python/python_inputs.h"

namespace py = pybind11;

namespace kav::python {
namespace {

// Text of a table as Python text: bytes that are not UTF-8 (a Windows-1252
// header's degree sign) are shown as \xB0, never refused.
py::str text_of(std::string_view text) {
  PyObject* const decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

py::object text_or_none(const std::string& text) {
  return text.empty() ? py::object(py::none()) : py::object(text_of(text));
}

[[noreturn]] void refuse(const std::string& message) {
  throw py::value_error(message);
}

bool is_whole_number(py::handle value) {
  return py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value);
}

// A whole number from low to high, or the refusal naming the keyword.
int count_of(py::handle value, long low, long high, const std::string& refusal) {
  if (!is_whole_number(value)) refuse(refusal);
  const long number = value.cast<long>();
  if (number < low || number > high) refuse(refusal);
  return static_cast<int>(number);
}

// A pair of items, (t, x) or (t1, t2); empty when `value` is not one.
std::vector<py::object> pair_of(py::handle value) {
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
      !py::isinstance<py::sequence>(value))
    return {};
  const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  if (items.size() != 2) return {};
  return {items[0], items[1]};
}

std::optional<import::ColumnName> column_of(py::handle value) {
  import::ColumnName column;
  if (is_whole_number(value)) {
    const long number = value.cast<long>();
    if (number < 1 || number > 999999) return std::nullopt;
    column.number = static_cast<int>(number);
    return column;
  }
  if (!py::isinstance<py::str>(value)) return std::nullopt;
  column.name = value.cast<std::string>();
  if (column.name.empty()) return std::nullopt;
  return column;
}

// A number given for t as its text, the way str() writes it (a text as it
// is); empty for anything else.
std::optional<std::string> number_text(py::handle value) {
  const bool number = !py::isinstance<py::bool_>(value) && py::hasattr(value, "__float__");
  if (!number && !py::isinstance<py::str>(value)) return std::nullopt;
  std::string text = py::str(value).cast<std::string>();
  if (!import::is_option_number(text)) return std::nullopt;
  return text;
}

struct Keywords {
  py::object columns, delimiter, skip, header_line, time_unit, drop_missing, range, every, first,
      around_minimum, t_offset, trim_to_dip, detrend, date_order, keep_missing, decimal_mark;
};

import::ImportOptions options_of(const Keywords& given){import::ImportOptions options;
if (!given.columns.is_none()) {
  const std::vector<py::object> pair = pair_of(given.columns);
  std::optional<import::ColumnName> t, x;
  if (!pair.empty()) {
    t = column_of(pair[0]);
    x = column_of(pair[1]);
  }
  if (!t || !x) refuse("columns takes (t, x): two column numbers from 1 or names in the names line");
  options.t_column = t;
  options.x_column = x;
}
if (!given.delimiter.is_none()) {
  if (py::isinstance<py::str>(given.delimiter))
    options.delimiter = import::delimiter_from(given.delimiter.cast<std::string>());
  if (!options.delimiter) refuse("delimiter takes 'comma', 'semicolon', 'tab' or 'blanks'");
}
if (!given.skip.is_none())
  options.skip_lines =
      count_of(given.skip, 1, import::LINE_NUMBER_HIGHEST, "skip takes a number of lines, 1 or more");
if (!given.header_line.is_none()) {
  options.header_line = count_of(given.header_line, 0, import::LINE_NUMBER_HIGHEST,
                                 "header_line takes a line number (0: no names line)");
}
if (!given.time_unit.is_none()) {
  std::optional<import::TimeUnit> unit;
  if (py::isinstance<py::str>(given.time_unit))
    unit = import::time_unit_from(given.time_unit.cast<std::string>());
  if (!unit) refuse("time_unit takes 's', 'min', 'h' or 'd'");
  options.time_unit = *unit;
}
options.drop_missing = given.drop_missing.cast<bool>();
if (!given.date_order.is_none()) {
  if (py::isinstance<py::str>(given.date_order))
    options.date_order = import::date_order_from_name(given.date_order.cast<std::string>());
  if (!options.date_order) refuse("date_order takes 'mdy', 'dmy' or 'ymd'");
}
options.keep_missing = given.keep_missing.cast<bool>();
if (!given.decimal_mark.is_none()) {
  if (py::isinstance<py::str>(given.decimal_mark))
    options.decimal_mark = import::decimal_mark_from(given.decimal_mark.cast<std::string>());
  if (!options.decimal_mark) refuse("decimal_mark takes 'point' or 'comma'");
}
if (!given.range.is_none()) {
  const std::vector<py::object> pair = pair_of(given.range);
  std::optional<std::string> low, high;
  if (!pair.empty()) {
    low = number_text(pair[0]);
    high = number_text(pair[1]);
  }
  if (!low || !high || !import::is_range(*low, *high))
    refuse("range takes (t1, t2): two numbers with t1 <= t2");
  options.range_low = low;
  options.range_high = high;
}
if (!given.every.is_none())
  options.every =
      count_of(given.every, 1, import::LINE_NUMBER_HIGHEST, "every takes a number of rows, 1 or more");
const std::string rows = " takes a number of rows from 1 to " + std::to_string(MAX_POINTS);
if (!given.first.is_none()) options.first_rows = count_of(given.first, 1, MAX_POINTS, "first" + rows);
if (!given.around_minimum.is_none())
  options.around_minimum = count_of(given.around_minimum, 1, MAX_POINTS, "around_minimum" + rows);
// t as written unless an offset is asked for: float32's loss is a warning here.
options.time_offset = import::ImportOptions::Offset::none;
if (!given.t_offset.is_none()) {
  if (py::isinstance<py::str>(given.t_offset) && given.t_offset.cast<std::string>() == "auto") {
    options.time_offset = import::ImportOptions::Offset::automatic;
  } else {
    // The float's shortest text, as repr() writes it.
    std::optional<std::string> text;
    if (!py::isinstance<py::str>(given.t_offset) && !py::isinstance<py::bool_>(given.t_offset)) {
      try {
        text = py::repr(py::float_(given.t_offset)).cast<std::string>();
      } catch (const py::error_already_set&) {
      }
    }
    if (!text || !import::is_option_number(*text)) refuse("t_offset takes None, 'auto' or a number");
    options.time_offset = import::ImportOptions::Offset::value;
    options.time_offset_value = *text;
  }
}
if (!given.trim_to_dip.is_none() &&
    !(py::isinstance<py::bool_>(given.trim_to_dip) && !given.trim_to_dip.cast<bool>())) {
  const std::string refusal = "trim_to_dip takes True or a margin from 0 to 10 times the dip's width";
  if (py::isinstance<py::bool_>(given.trim_to_dip)) {
    options.trim_margin = TRIM_MARGIN_DEFAULT;
  } else {
    if (py::isinstance<py::str>(given.trim_to_dip)) refuse(refusal);
    double margin = 0.0;
    try {
      margin = given.trim_to_dip.cast<double>();
    } catch (const py::cast_error&) {
      refuse(refusal);
    }
    if (!(margin >= 0.0 && margin <= static_cast<double>(import::TRIM_MARGIN_HIGHEST))) refuse(refusal);
    options.trim_margin = static_cast<float>(margin);
  }
}
options.detrend = given.detrend.cast<bool>();
switch (import::clash_of(options)) {
  case import::OptionClash::none:
    break;
  case import::OptionClash::same_column:
    refuse("columns names one column for both t and x");
  case import::OptionClash::first_and_around_minimum:
    refuse("first and around_minimum each choose the rows: give one of them");
  case import::OptionClash::skip_and_header_line:
    refuse("skip and header_line each say where the table starts: give one of them");
  case import::OptionClash::keep_and_drop_missing:
    refuse("keep_missing refuses the rows that drop_missing drops: give one of them");
}
return options;
}  // namespace

// The warnings of kav-import for the table, each without its "kav-import:
// warning: " and line end, the options they name as keywords. The series
// name is a plain one, so that none is about the name of a file that is
// never written.
std::vector<py::str> warnings_of(const import::ImportedSeries& imported) {
  constexpr std::string_view PREFIX = "kav-import: warning: ";
  std::vector<py::str> warnings;
  const std::string text = import::conversion_warnings("series.dat", imported);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.substr(0, PREFIX.size()) == PREFIX) line.remove_prefix(PREFIX.size());
    if (!line.empty()) warnings.push_back(text_of(import::in_keyword_form(line)));
    start = end + 1;
  }
  return warnings;
}

py::dict table_of(const import::ImportedSeries& imported, const std::string& name) {
  const auto count = static_cast<py::ssize_t>(imported.count);
  py::array_t<float> t(count);
  py::array_t<float> x(count);
  for (py::ssize_t i = 0; i < count; ++i) {
    t.mutable_data()[i] = imported.t[i].value;
    x.mutable_data()[i] = imported.x[i].value;
  }
  py::dict table;
  table["t"] = t;
  table["x"] = x;
  table["columns"] = py::make_tuple(imported.t_column, imported.x_column);
  table["names"] = py::make_tuple(text_or_none(imported.t_name), text_or_none(imported.x_name));
  table["units"] = py::make_tuple(text_or_none(imported.t_unit), text_or_none(imported.x_unit));
  table["delimiter"] = std::string(import::delimiter_name(imported.delimiter));
  table["rows"] = imported.rows;
  table["dropped"] = imported.dropped;
  table["t_offset"] = imported.time_offset.empty()
                          ? py::object(py::none())
                          : py::object(py::float_(static_cast<double>(import::time_offset_value(imported))));
  table["time_origin"] = text_or_none(imported.time_stamps ? imported.time_origin : "");
  table["time_unit"] = imported.time_stamps
                           ? py::object(py::str(std::string(import::time_unit_name(imported.time_unit))))
                           : py::object(py::none());
  table["precision_lost"] = import::precision_lost(imported);
  // kav-import's line of what it read, less the series file it would write.
  std::string summary = import::conversion_line(name, "", imported);
  summary.resize(summary.rfind(" \u2192 "));
  table["summary"] = text_of(summary);
  table["warnings"] = warnings_of(imported);
  return table;
}

// `path` names the table, or `content` holds it (bytes) and `name` names it
// in the messages; the keywords are read_table's.
py::dict read_table(const py::object& path, const py::object& content, const std::string& name_given,
                    const Keywords& keywords) {
  const import::ImportOptions options = options_of(keywords);
  const bool from_path = content.is_none();
  const std::string name = from_path ? path_bytes(path) : name_given;
  std::string_view bytes;
  if (!from_path) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(content.ptr(), &data, &size) != 0) throw py::error_already_set();
    bytes = std::string_view(data, static_cast<std::size_t>(size));
  }

  auto imported = std::make_unique<import::ImportedSeries>();
  std::optional<import::ImportProblem> problem;
  int error_number = 0;
  {
    const py::gil_scoped_release unlocked;
    if (!from_path) {
      problem = import::import_table_bytes(bytes, options, *imported);
    } else {
      Descriptor file;
      open_retrying(name.c_str(), O_RDONLY | O_CLOEXEC, file);
      if (!file.is_open()) {
        error_number = errno;
      } else {
        problem = import::import_table(file.get(), options, *imported);
        if (problem && problem->line < 0) error_number = errno;
      }
    }
  }
  if (error_number != 0) {
    errno = error_number;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
    throw py::error_already_set();
  }
  if (problem) {
    // The message names read_table's keywords where kav-import's names its options.
    problem->message = import::in_keyword_form(problem->message);
    std::string refusal = import::problem_line(name, *problem);
    if (!refusal.empty() && refusal.back() == '\n') refusal.pop_back();
    PyErr_SetObject(PyExc_ValueError, text_of(refusal).ptr());
    throw py::error_already_set();
  }
  return table_of(*imported, name);
}

}  // namespace kav::python

void register_table_reading(py::module_& module) {
  module.def(
      "_read_table",
      [](const py::object& path, const py::object& content, const std::string& name,
         const py::object& columns, const py::object& delimiter, const py::object& skip,
         const py::object& header_line, const py::object& time_unit, const py::object& drop_missing,
         const py::object& range, const py::object& every, const py::object& first,
         const py::object& around_minimum, const py::object& t_offset, const py::object& trim_to_dip,
         const py::object& detrend, const py::object& date_order, const py::object& keep_missing,
         const py::object& decimal_mark) {
        const Keywords keywords{columns,      delimiter,   skip,    header_line, time_unit,
                                drop_missing, range,       every,   first,       around_minimum,
                                t_offset,     trim_to_dip, detrend, date_order,  keep_missing,
                                decimal_mark};
        return read_table(path, content, name, keywords);
      },
      py::call_guard<FloatingPointMode>(), py::arg("path"), py::arg("content"), py::arg("name"),
      py::kw_only(), py::arg("columns"), py::arg("delimiter"), py::arg("skip"), py::arg("header_line"),
      py::arg("time_unit"), py::arg("drop_missing"), py::arg("range"), py::arg("every"), py::arg("first"),
      py::arg("around_minimum"), py::arg("t_offset"), py::arg("trim_to_dip"), py::arg("detrend"),
      py::arg("date_order"), py::arg("keep_missing"), py::arg("decimal_mark"),
      "The C++ part of kav.read_table: its keywords made into the import's options, the table read.");
  module.def(
      "_in_keyword_form", [](const std::string& message) { return import::in_keyword_form(message); },
      py::arg("message"), "An importer's message with the options it names as read_table's keywords.");
  module.def(
      "_option_keywords",
      [] {
        py::dict keywords;
        for (const import::OptionKeyword& keyword : import::option_keywords())
          keywords[py::str(std::string(keyword.option))] = std::string(keyword.keyword);
        return keywords;
      },
      "kav-import's table options and read_table's keyword for each.");
}

}  // namespace kav::python
