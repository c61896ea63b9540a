#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "assessment/assessment.h"
#include "common/program_version.h"
#include "python/analysis_object.h"
#include "python/kav_error.h"

namespace py = pybind11;

namespace kav::python {
namespace {

constexpr const char* SOURCE = "source";

py::object source_of(const PyAnalysis& analysis) {
  return analysis.source ? analysis.source : py::none();
}

// The names of the class's properties in the order they are defined, but
// source: the results an Analysis shows.
py::list result_names(const py::handle& cls) {
  py::list names;
  const py::object property = py::module_::import("builtins").attr("property");
  for (const auto item : cls.attr("__dict__").attr("items")()) {
    const auto pair = py::reinterpret_borrow<py::tuple>(item);
    if (py::isinstance(pair[1], property) && pair[0].cast<std::string>() != SOURCE) names.append(pair[0]);
  }
  return names;
}

bool same_bits(const py::object& a, const py::object& b) {
  if (py::isinstance<py::array>(a) && py::isinstance<py::array>(b)) {
    const auto left = py::reinterpret_borrow<py::array>(a);
    const auto right = py::reinterpret_borrow<py::array>(b);
    return left.dtype().is(right.dtype()) && left.size() == right.size() &&
           std::memcmp(left.data(), right.data(), static_cast<std::size_t>(left.nbytes())) == 0;
  }
  if (py::isinstance<py::float_>(a) && py::isinstance<py::float_>(b)) {
    // Each is a float32 held exactly by a double, so equal doubles bits are
    // equal float32 bits: +0 and -0 differ.
    const double left = a.cast<double>();
    const double right = b.cast<double>();
    return std::memcmp(&left, &right, sizeof left) == 0;
  }
  return a.equal(b);
}

py::bytes float_bytes(const std::vector<float>& values) {
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float)};
}

std::vector<float> floats_of(const py::bytes& bytes) {
  const std::string text = bytes;
  if (text.size() % sizeof(float) != 0) throw py::value_error("not the state of a kav.Analysis");
  std::vector<float> values(text.size() / sizeof(float));
  std::memcpy(values.data(), text.data(), text.size());
  return values;
}

}  // namespace

Warnings warnings_of(const PyAnalysis& analysis) {
  return analysis.warnings ? *analysis.warnings : assessment::result_warnings(analysis.analysis);
}

engine::Workspace& thread_workspace() {
  thread_local engine::Workspace workspace;
  return workspace;
}

void analyse_into(PyAnalysis& result) {
  const py::gil_scoped_release unlocked;
  try {
    engine::analyse(result.times.t, result.input_x, thread_workspace(), result.analysis);
  } catch (const RunFailure& failure) {
    throw HintedFailure{
        failure, assessment::failure_hint(result.times.t, result.input_x, failure, thread_workspace())};
  }
}

void register_analysis_protocols(py::class_<PyAnalysis>& cls) {
  cls.def_property(
      SOURCE, [](const PyAnalysis& self) { return source_of(self); },
      [](PyAnalysis& self, py::object source) { self.source = std::move(source); },
      "Where the series came from: in the results of kav.analyse_many the path as given, the\n"
      "group's value or the position; None for kav.analyse(). Free to set; no result.");
  cls.def(
      "to_dict",
      [](const py::object& self) {
        py::dict values;
        for (const auto name : result_names(py::type::of(self))) {
          py::object value = self.attr(name);
          if (py::isinstance<py::array>(value)) value = value.attr("copy")();
          values[name] = value;
        }
        return values;
      },
      "to_dict() -> dict\n\n"
      "Every result by its attribute name: the counts as int, the scalars as float (the float32\n"
      "values exactly), the arrays as writable float32 numpy copies.");
  cls.def(
      "__eq__",
      [](const py::object& self, const py::object& other) {
        if (!py::isinstance(other, py::type::of(self))) return false;
        for (const auto name : result_names(py::type::of(self))) {
          if (!same_bits(self.attr(name), other.attr(name))) return false;
        }
        return true;
      },
      py::is_operator(),
      "Equal when every result has the same bits (so +0 and -0 differ; no result is ever NaN).");
  // A pickle holds the series as analysed, with the offset of t, the source
  // and the version that analysed it; loading analyses the series again,
  // which gives the same bits with the same version of kav.
  cls.def(py::pickle(
      [](const PyAnalysis& self) {
        const PreparedTimes& times = self.times;
        return py::make_tuple(std::string(PROGRAM_VERSION), float_bytes(times.t), float_bytes(self.input_x),
                              source_of(self),
                              py::make_tuple(times.t_offset ? times.t_offset : py::none(), times.offset,
                                             times.datetimes, times.origin_ns));
      },
      [](const py::tuple& state) {
        if (state.size() != 5) throw py::value_error("not the state of a kav.Analysis");
        auto result = std::make_unique<PyAnalysis>();
        result->times.t = floats_of(state[1].cast<py::bytes>());
        result->input_x = floats_of(state[2].cast<py::bytes>());
        result->source = state[3];
        const auto offset = state[4].cast<py::tuple>();
        result->times.t_offset = offset[0];
        result->times.offset = offset[1].cast<double>();
        result->times.datetimes = offset[2].cast<bool>();
        result->times.origin_ns = offset[3].cast<std::int64_t>();
        analyse_into(*result);
        return result;
      }));
}

}  // namespace kav::python
