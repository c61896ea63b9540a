// SPDX-License-Identifier: MIT
#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "common/program_version.h"
#include "engine/engine.h"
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

// The results of an analysis as bytes: the counts, the scalars, then each
// array up to its count (nothing reads an array beyond it).
class ResultBytes {
 public:
  explicit ResultBytes(const AnalysisData& data) {
    const std::int32_t counts[] = {data.point_count, data.smoothing_passes, data.level_count,
                                   data.restored_count};
    append(counts, sizeof counts);
    const float scalars[] = {data.snr, data.minimum_y, data.rms_opt, data.rms_sym};
    append(scalars, sizeof scalars);
    append(&data.centroids, sizeof data.centroids);
    for (const PointArray* array : {&data.series_t, &data.series_x, &data.grid_y, &data.grid_s}) {
      append(array->data(), sizeof(float) * static_cast<std::size_t>(data.point_count));
    }
    for (const PointArray* array : {&data.level_y1, &data.level_y2, &data.level_s, &data.level_centroid}) {
      append(array->data(), sizeof(float) * static_cast<std::size_t>(data.level_count));
    }
    for (const RestoredArray* array : {&data.restored_y, &data.restored_s}) {
      append(array->data(), sizeof(float) * static_cast<std::size_t>(data.restored_count));
    }
  }
  py::bytes bytes() const { return {text_.data(), text_.size()}; }

  // Restores `data` from the bytes of the same version; false (data
  // unchanged) where they are not the results of an analysis.
  static bool restore(const std::string& text, AnalysisData& data) {
    std::int32_t counts[4];
    if (text.size() < sizeof counts) return false;
    std::memcpy(counts, text.data(), sizeof counts);
    const auto [points, passes, levels, restored] = counts;
    if (points < 3 || points > MAX_POINTS || levels < 1 || levels > points - 2 || restored != 2 * levels)
      return false;
    const std::size_t floats = 4 + 4 * static_cast<std::size_t>(points) +
                               4 * static_cast<std::size_t>(levels) + 2 * static_cast<std::size_t>(restored);
    if (text.size() != sizeof counts + sizeof(float) * floats + sizeof data.centroids) return false;
    const char* from = text.data() + sizeof counts;
    auto take = [&from](void* to, std::size_t size) {
      std::memcpy(to, from, size);
      from += size;
    };
    data.point_count = points;
    data.smoothing_passes = passes;
    data.level_count = levels;
    data.restored_count = restored;
    float scalars[4];
    take(scalars, sizeof scalars);
    data.snr = scalars[0];
    data.minimum_y = scalars[1];
    data.rms_opt = scalars[2];
    data.rms_sym = scalars[3];
    take(&data.centroids, sizeof data.centroids);
    for (PointArray* array : {&data.series_t, &data.series_x, &data.grid_y, &data.grid_s}) {
      take(array->data(), sizeof(float) * static_cast<std::size_t>(points));
    }
    for (PointArray* array : {&data.level_y1, &data.level_y2, &data.level_s, &data.level_centroid}) {
      take(array->data(), sizeof(float) * static_cast<std::size_t>(levels));
    }
    for (RestoredArray* array : {&data.restored_y, &data.restored_s}) {
      take(array->data(), sizeof(float) * static_cast<std::size_t>(restored));
    }
    return true;
  }

 private:
  void append(const void* from, std::size_t size) { text_.append(static_cast<const char*>(from), size); }
  std::string text_;
};

static_assert(std::is_trivially_copyable_v<CentroidResults>, "the centroid results travel as their bytes");

}  // namespace

Warnings warnings_of(const PyAnalysis& analysis) {
  return analysis.warnings ? *analysis.warnings : engine::result_warnings(analysis.analysis);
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
    throw HintedFailure{failure,
                        engine::failure_hint(result.times.t, result.input_x, failure, thread_workspace())};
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
      "to_dict(self)\n--\n\n"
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
  // A pickle holds the series as analysed, with the offset of t, the source,
  // the version that analysed it and its results. The same version restores
  // the results; another analyses the series again, as it would analyse it.
  cls.def(py::pickle(
      [](const PyAnalysis& self) {
        const PreparedTimes& times = self.times;
        return py::make_tuple(std::string(PROGRAM_VERSION), float_bytes(times.t), float_bytes(self.input_x),
                              source_of(self),
                              py::make_tuple(times.t_offset ? times.t_offset : py::none(), times.offset,
                                             times.datetimes, times.origin_ns),
                              ResultBytes(self.analysis.data()).bytes());
      },
      [](const py::tuple& state) {
        // 5 items: a pickle of a version that kept no results.
        if (state.size() != 5 && state.size() != 6) throw py::value_error("not the state of a kav.Analysis");
        auto result = std::make_unique<PyAnalysis>();
        result->times.t = floats_of(state[1].cast<py::bytes>());
        result->input_x = floats_of(state[2].cast<py::bytes>());
        result->source = state[3];
        const auto offset = state[4].cast<py::tuple>();
        result->times.t_offset = offset[0];
        result->times.offset = offset[1].cast<double>();
        result->times.datetimes = offset[2].cast<bool>();
        result->times.origin_ns = offset[3].cast<std::int64_t>();
        const bool same_version = state[0].cast<std::string>() == PROGRAM_VERSION;
        if (!(same_version && state.size() == 6 &&
              ResultBytes::restore(state[5].cast<std::string>(), result->analysis.data()))) {
          analyse_into(*result);
        }
        return result;
      }));
}

}  // namespace kav::python
