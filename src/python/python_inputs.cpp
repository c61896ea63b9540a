// SPDX-License-Identifier: MIT
#include "python/python_inputs.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/number_text.h"
#include "python/array_checks.h"

namespace py = pybind11;

namespace kav::python {

namespace {

bool is_pandas(py::handle value) {
  const std::string module = py::str(py::type::handle_of(value).attr("__module__"));
  return module.rfind("pandas.", 0) == 0;
}

}  // namespace

void pandas_as_numpy(py::object& t, py::object& x, const std::string& name) {
  if (!is_pandas(t) && !is_pandas(x)) return;
  const py::tuple pair = py::module_::import("kav._pandas_inputs").attr("aligned")(t, x, name);
  t = pair[0];
  x = pair[1];
}

std::optional<std::vector<double>> timedelta_seconds(py::handle values, const std::string& name) {
  if (!py::isinstance<py::array>(values)) return std::nullopt;
  const auto array = py::reinterpret_borrow<py::array>(values);
  if (array.dtype().kind() != 'm') return std::nullopt;
  if (array.ndim() != 1) {
    throw py::value_error(name + " must be one-dimensional, not of " + std::to_string(array.ndim()) +
                          " dimensions");
  }
  const py::module_ numpy = py::module_::import("numpy");
  const py::array not_a_time = numpy.attr("isnat")(array);
  const auto missing = not_a_time.cast<py::array_t<bool, py::array::c_style | py::array::forcecast>>();
  const auto nanoseconds = array.attr("astype")("timedelta64[ns]")
                               .attr("astype")("int64")
                               .cast<py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>>();
  std::vector<double> seconds(static_cast<std::size_t>(nanoseconds.size()));
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    if (missing.data()[i]) throw py::value_error(name + "[" + std::to_string(i) + "] is NaT, not a duration");
    // The same division as for date-times, so that both give the same seconds.
    seconds[i] = static_cast<double>(nanoseconds.data()[i]) / 1e9;
  }
  return seconds;
}

std::vector<float> float32_values(py::handle values, const std::string& name) {
  // Integers rounded once, from themselves: every one fits the float32 range.
  if (std::optional<std::vector<float>> integers = integers_as_float32(values)) return *integers;
  if (std::optional<std::vector<double>> seconds = timedelta_seconds(values, name)) {
    std::vector<float> converted(seconds->size());
    for (std::size_t i = 0; i < converted.size(); ++i) converted[i] = static_cast<float>((*seconds)[i]);
    return converted;
  }
  const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
  if (!array) throw py::value_error(name + " must be a sequence of numbers");
  if (array.ndim() != 1) {
    throw py::value_error(name + " must be one-dimensional, not of " + std::to_string(array.ndim()) +
                          " dimensions");
  }
  std::vector<float> converted(static_cast<std::size_t>(array.size()));
  const double* data = array.data();
  for (std::size_t i = 0; i < converted.size(); ++i) {
    const float value = static_cast<float>(data[i]);
    if (!std::isfinite(data[i]) || !std::isfinite(value)) {
      throw py::value_error(name + "[" + std::to_string(i) + "] = " + general_text(data[i], 6) +
                            (std::isfinite(data[i]) ? " does not fit float32" : " is not a finite number"));
    }
    converted[i] = value;
  }
  return converted;
}

std::string path_bytes(py::handle path) {
  const py::bytes name = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = name;
  // A C string ends at its first NUL, so "a\0b" would open "a".
  if (bytes.find('\0') != std::string::npos) throw py::value_error("the path holds a NUL character");
  return bytes;
}

bool is_path(py::handle item) {
  if (py::isinstance<py::str>(item) || py::isinstance<py::bytes>(item)) return true;
  return py::isinstance(item, py::module_::import("os").attr("PathLike"));
}

}  // namespace kav::python
