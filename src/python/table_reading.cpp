// SPDX-License-Identifier: MIT
#include "python/table_reading.h"

#include <fcntl.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/descriptor.h"
#include "common/floating_point_mode.h"
#include "import/import_arguments.h"
#include "import/import_report.h"
#include "import/precision_check.h"
#include "import/table_import.h"
#include "python/python_inputs.h"

namespace py = pybind11;

namespace kav::python {
namespace {

// The warnings of kav-import for the table, each without its "kav-import:
// warning: " and line end. The series name is a plain one, so that none is
// about the name of a file that is never written.
std::vector<std::string> warnings_of(const import::ImportedSeries& imported) {
  constexpr std::string_view PREFIX = "kav-import: warning: ";
  std::vector<std::string> warnings;
  const std::string text = import::conversion_warnings("series.dat", imported);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.substr(0, PREFIX.size()) == PREFIX) line.remove_prefix(PREFIX.size());
    if (!line.empty()) warnings.emplace_back(line);
    start = end + 1;
  }
  return warnings;
}

py::object text_or_none(const std::string& text) {
  return text.empty() ? py::object(py::none()) : py::object(py::str(text));
}

// `options` are kav-import's command-line options, as kav.read_table spells
// them out; the table is read with them as kav-import reads it.
py::dict read_table(const py::object& path, const std::vector<std::string>& options) {
  const std::string name = path_bytes(path);
  std::vector<std::string_view> arguments(options.begin(), options.end());
  arguments.insert(arguments.end(), {"--", name});
  const import::ImportArguments parsed = import::parse_import_arguments(arguments);
  if (parsed.action != import::ImportArguments::Action::convert) throw py::value_error(parsed.error);

  auto imported = std::make_unique<import::ImportedSeries>();
  std::optional<import::ImportProblem> problem;
  int error_number = 0;
  {
    const py::gil_scoped_release unlocked;
    Descriptor file;
    open_retrying(name.c_str(), O_RDONLY | O_CLOEXEC, file);
    if (!file.is_open()) {
      error_number = errno;
    } else {
      problem = import::import_table(file.get(), parsed.options, *imported);
      if (problem && problem->line < 0) error_number = errno;
    }
  }
  if (error_number != 0) {
    errno = error_number;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
    throw py::error_already_set();
  }
  if (problem) {
    std::string refusal = import::problem_line(name, *problem);
    if (!refusal.empty() && refusal.back() == '\n') refusal.pop_back();
    throw py::value_error(refusal);
  }

  const auto count = static_cast<py::ssize_t>(imported->count);
  py::array_t<float> t(count);
  py::array_t<float> x(count);
  for (py::ssize_t i = 0; i < count; ++i) {
    t.mutable_data()[i] = imported->t[i].value;
    x.mutable_data()[i] = imported->x[i].value;
  }
  py::dict table;
  table["t"] = t;
  table["x"] = x;
  table["columns"] = py::make_tuple(imported->t_column, imported->x_column);
  table["names"] = py::make_tuple(text_or_none(imported->t_name), text_or_none(imported->x_name));
  table["units"] = py::make_tuple(text_or_none(imported->t_unit), text_or_none(imported->x_unit));
  table["delimiter"] = std::string(import::delimiter_name(imported->delimiter));
  table["rows"] = imported->rows;
  table["dropped"] = imported->dropped;
  table["t_offset"] =
      imported->time_offset.empty()
          ? py::object(py::none())
          : py::object(py::float_(static_cast<double>(import::written_value(imported->time_offset))));
  table["time_origin"] = text_or_none(imported->time_stamps ? imported->time_origin : "");
  table["time_unit"] = imported->time_stamps
                           ? py::object(py::str(std::string(import::time_unit_name(imported->time_unit))))
                           : py::object(py::none());
  table["precision_lost"] = import::check_precision(*imported).lost;
  // kav-import's line of what it read, less the series file it would write.
  std::string summary = import::conversion_line(name, "", *imported);
  summary.resize(summary.rfind(" \u2192 "));
  table["summary"] = summary;
  table["warnings"] = warnings_of(*imported);
  return table;
}

}  // namespace

void register_table_reading(py::module_& module) {
  module.def("_read_table", &read_table, py::call_guard<FloatingPointMode>(), py::arg("path"),
             py::arg("options"), "The C++ part of kav.read_table: the table read with kav-import's options.");
}

}  // namespace kav::python
