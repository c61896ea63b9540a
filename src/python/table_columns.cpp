// SPDX-License-Identifier: MIT
#include "python/table_columns.h"

#include <pybind11/numpy.h>

#include <limits>

#include "engine/engine.h"
#include "python/array_checks.h"
#include "python/python_inputs.h"

namespace py = pybind11;

namespace kav::python {
namespace {

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
// numpy's NaT: the date-time columns of a failed row.
constexpr std::int64_t NOT_A_TIME = std::numeric_limits<std::int64_t>::min();
constexpr const char* TIME_COLUMNS[] = {"t_offset", "extremum_absolute", "symmetric_extremum_absolute"};

template <typename T>
py::array_t<T> numpy_copy(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

}  // namespace

TableRow table_row(const engine::Analysis& analysis) {
  TableRow row;
  row.n = engine::RESULT_COLUMNS[0].count(analysis);
  for (std::size_t i = 0; i < TABLE_VALUES; ++i) row.values[i] = engine::RESULT_COLUMNS[i + 1].real(analysis);
  row.extremum = analysis.optimal().extremum;
  row.symmetric_extremum = analysis.symmetric().extremum;
  const Warnings warnings = engine::result_warnings(analysis);
  for (const Warning& warning : warnings.items()) {
    if (!row.warnings.empty()) row.warnings += ' ';
    row.warnings += warning.code;
  }
  return row;
}

TableColumns::TableColumns(bool sigmas)
    : sigmas_(sigmas), fsdecode_(py::module_::import("os").attr("fsdecode")), ok_("ok") {}

py::str TableColumns::shared_text(const std::string& text) {
  const auto found = texts_.find(text);
  if (found != texts_.end()) return found->second;
  return texts_.emplace(text, py::str(text)).first->second;
}

void TableColumns::add_row(const py::object& file) {
  file_.append(is_path(file) && !py::isinstance<py::str>(file) ? fsdecode_(file) : file);
  status_.append(py::none());
  warnings_.append(shared_text(""));
  n_.push_back(0);
  for (std::vector<float>& column : values_) column.push_back(NOT_A_NUMBER);
  if (sigmas_) {
    sigma_opt_.push_back(NOT_A_NUMBER);
    sigma_sym_.push_back(NOT_A_NUMBER);
  }
  datetimes_.push_back(0);
  for (std::vector<double>& column : seconds_) column.push_back(std::numeric_limits<double>::quiet_NaN());
  for (std::vector<std::int64_t>& column : nanoseconds_) column.push_back(NOT_A_TIME);
}

void TableColumns::set_result(std::size_t row, const TableRow& result, const PreparedTimes& times) {
  status_[row] = ok_;
  warnings_[row] = shared_text(result.warnings);
  n_[row] = result.n;
  for (std::size_t i = 0; i < TABLE_VALUES; ++i) values_[i][row] = result.values[i];
  if (sigmas_) {
    sigma_opt_[row] = result.sigma_opt;
    sigma_sym_[row] = result.sigma_sym;
  }
  if (times.datetimes) {
    datetimes_[row] = 1;
    nanoseconds_[0][row] = times.origin_ns;
    nanoseconds_[1][row] = absolute_nanoseconds(times, result.extremum);
    nanoseconds_[2][row] = absolute_nanoseconds(times, result.symmetric_extremum);
  } else {
    seconds_[0][row] = times.offset;
    seconds_[1][row] = absolute_seconds(times, result.extremum);
    seconds_[2][row] = absolute_seconds(times, result.symmetric_extremum);
  }
}

void TableColumns::set_failure(std::size_t row, const RunFailure& failure, const Warning& hint) {
  const engine::FailureParts parts = engine::failure_parts(failure);
  const py::str message = file_system_text(std::string(parts.message.view()));
  // kav-batch's status cell: the code and message, or the message of a refusal.
  if (parts.code != 0) {
    status_[row] = py::str(std::to_string(parts.code) + " ") + message;
  } else {
    status_[row] = message;
  }
  warnings_[row] = shared_text(std::string(hint.code));
}

py::dict TableColumns::release() {
  py::dict columns;
  columns["file"] = file_;
  columns["status"] = status_;
  columns[engine::RESULT_COLUMNS[0].column] = numpy_copy(n_);
  for (std::size_t i = 0; i < TABLE_VALUES; ++i)
    columns[engine::RESULT_COLUMNS[i + 1].column] = numpy_copy(values_[i]);
  columns["warnings"] = warnings_;
  columns["datetimes"] = numpy_copy(datetimes_);
  for (std::size_t i = 0; i < 3; ++i) {
    columns[TIME_COLUMNS[i]] = numpy_copy(seconds_[i]);
    columns[(std::string(TIME_COLUMNS[i]) + "_ns").c_str()] = numpy_copy(nanoseconds_[i]);
  }
  if (sigmas_) {
    columns["sigma_opt"] = numpy_copy(sigma_opt_);
    columns["sigma_sym"] = numpy_copy(sigma_sym_);
  }
  return columns;
}

}  // namespace kav::python
