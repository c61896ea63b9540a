// SPDX-License-Identifier: MIT
// What the Python module refuses before it converts an array-like to float32,
// because the conversion would analyse something else than what was given:
// a masked array (its masked values would count), complex numbers (the
// imaginary part would be dropped), strings and bytes (numpy would parse
// them as numbers) and arrays of Python objects. Integers are taken, rounded
// once; one that float32 cannot hold exactly (beyond 2^24 not every integer
// is a float32) gives a precision warning.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/number_text.h"

namespace kav::python {

namespace py = pybind11;

// The largest integer below which every integer is a float32.
inline constexpr std::int64_t FLOAT32_EXACT_INTEGERS = std::int64_t{1} << 24;

// The first integer of `array` beyond `above` in magnitude that float32
// cannot hold exactly, as a message, or "" when there is none.
template <typename Integer>
std::string first_inexact_integer(const py::array& array, const char* name, std::int64_t above) {
  const auto integers = py::array_t<Integer, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!integers) return "";
  const Integer* data = integers.data();
  for (py::ssize_t i = 0; i < integers.size(); ++i) {
    const Integer value = data[i];
    bool small = value <= static_cast<Integer>(above);
    if constexpr (std::is_signed_v<Integer>) small = small && value >= -static_cast<Integer>(above);
    if (small) continue;
    // One rounding, from the integer itself.
    const float nearest = static_cast<float>(value);
    if (static_cast<long double>(nearest) == static_cast<long double>(value)) continue;
    return std::string(name) + "[" + std::to_string(i) + "] = " + std::to_string(value) +
           " is an integer that float32 cannot hold exactly: kav analyses the nearest float32, " +
           general_text(static_cast<long double>(nearest), 21);
  }
  return "";
}

// The integers of `values` as float32, each rounded once from the integer
// (through double, an integer above 2^53 would be rounded twice); nothing
// when `values` holds no integers.
inline std::optional<std::vector<float>> integers_as_float32(py::handle values) {
  const py::array array = py::module_::import("numpy").attr("asarray")(values);
  const char kind = array.dtype().kind();
  if ((kind != 'i' && kind != 'u') || array.ndim() != 1) return std::nullopt;
  std::vector<float> converted(static_cast<std::size_t>(array.size()));
  if (kind == 'i') {
    const auto integers = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
    for (std::size_t i = 0; i < converted.size(); ++i) converted[i] = static_cast<float>(integers.data()[i]);
  } else {
    const auto integers =
        py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>::ensure(array);
    for (std::size_t i = 0; i < converted.size(); ++i) converted[i] = static_cast<float>(integers.data()[i]);
  }
  return converted;
}

// The message of the first integer of `values` beyond `above` (2^24: the
// first integer float32 may not hold) that float32 cannot hold exactly, or
// "" when there is none or `values` holds no integers.
inline std::string inexact_integer(py::handle values, const char* name,
                                   std::int64_t above = FLOAT32_EXACT_INTEGERS) {
  const py::array array = py::module_::import("numpy").attr("asarray")(values);
  const char kind = array.dtype().kind();
  if (kind == 'i') return first_inexact_integer<std::int64_t>(array, name, above);
  if (kind == 'u') return first_inexact_integer<std::uint64_t>(array, name, above);
  return "";
}

// A kav.PrecisionWarning (`warning`) with `message`, unless it is empty.
inline void warn_of_precision(const std::string& message, py::handle warning) {
  // Raised as an exception where warnings are errors.
  if (!message.empty())
    py::module_::import("warnings").attr("warn")(warning(message), py::arg("stacklevel") = 1);
}

// Raises TypeError naming what `values` holds that the conversion would
// misread.
inline void refuse_misread_values(py::handle values, const char* name) {
  const py::module_ numpy = py::module_::import("numpy");
  const std::string what(name);
  if (py::isinstance(values, numpy.attr("ma").attr("MaskedArray"))) {
    throw py::type_error(what +
                         " is a masked array, whose masked values would be analysed as numbers: pass " +
                         what + ".compressed() (and the matching values of the other array), or fill them");
  }
  if (py::isinstance<py::str>(values) || py::isinstance<py::bytes>(values)) {
    throw py::type_error(what + " is a string, not a sequence of numbers");
  }
  // pandas date-times (with a zone they are objects to numpy) are counted in
  // their unit, as numpy's are.
  if (py::hasattr(values, "dtype") && !py::isinstance<py::array>(values)) {
    const std::string type = py::str(values.attr("dtype"));
    if (type.rfind("datetime64", 0) == 0 || type.rfind("timedelta64", 0) == 0) return;
  }
  const py::array array = numpy.attr("asarray")(values);
  const char kind = array.dtype().kind();
  switch (kind) {
    case 'b':
    case 'i':
    case 'u':
    case 'f':
    case 'M':  // date-times and durations are counted in their unit
    case 'm':
      return;
    case 'c':
      throw py::type_error(what + " holds complex numbers, whose imaginary part would be dropped: pass " +
                           what + ".real if that is meant");
    case 'U':
    case 'S':
      throw py::type_error(what +
                           " holds strings or bytes, not numbers: convert them first, for example with " +
                           "numpy.asarray(" + what + ", dtype=float)");
    case 'O':
      throw py::type_error(what +
                           " is an array of Python objects (dtype object), not of numbers: convert it " +
                           "to a numeric array first");
    default:
      throw py::type_error(what + " holds values of type " + std::string(py::str(array.dtype())) +
                           ", not numbers");
  }
}

// A text of the library (a message or a block, which may name a file whose
// name is not UTF-8) as Python's file names are: undecodable bytes as lone
// surrogates, so that os.fsencode() gives the bytes back.
inline py::str file_system_text(const std::string& text) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

}  // namespace kav::python
