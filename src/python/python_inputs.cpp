#include "python/python_inputs.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstddef>
#include <optional>

#include "common/number_text.h"
#include "python/array_checks.h"

namespace py = pybind11;

namespace kav::python {

std::vector<float> float32_values(py::handle values, const std::string& name) {
  // Integers rounded once, from themselves: every one fits the float32 range.
  if (std::optional<std::vector<float>> integers = integers_as_float32(values)) return *integers;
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
  if (bytes.find('\0') != std::string::npos) throw py::value_error("the path holds a NUL character");
  return bytes;
}

bool is_path(py::handle item) {
  if (py::isinstance<py::str>(item) || py::isinstance<py::bytes>(item)) return true;
  return py::isinstance(item, py::module_::import("os").attr("PathLike"));
}

}  // namespace kav::python
