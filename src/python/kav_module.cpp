// SPDX-License-Identifier: MIT
// kav._kav, the compiled part of the Python package `kav` (src/python/kav):
// the library's analysis, reader, report and summary for numpy users. Results are float32 arrays that share
// the memory of the analysis (read-only), scalars are Python floats holding the stored float32 values
// exactly, and every failure of the program is a kav.KavError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/floating_point_mode.h"
#include "common/program_version.h"
#include "engine/engine.h"
#include "python/analysis_object.h"
#include "python/array_checks.h"
#include "python/dips.h"
#include "python/kav_error.h"
#include "python/many_series.h"
#include "python/picture.h"
#include "python/python_inputs.h"
#include "python/signal_check.h"
#include "python/table_reading.h"
#include "python/time_offset.h"

namespace py = pybind11;
using kav::python::analyse_into;
using kav::python::float32_values;
using kav::python::path_bytes;
using kav::python::PyAnalysis;
using kav::python::register_kav_error;
using kav::python::SignalCheck;
using kav::python::thread_workspace;
using kav::python::warning_list;

namespace {

// kav.PrecisionWarning, a UserWarning: t that float32 does not keep.
PyObject* precision_warning_type = nullptr;

// A float32 view of part of an analysis, kept alive by (and read-only
// through) the Python object that owns it.
py::array view(std::span<const float> values, py::handle owner) {
  py::array array(py::dtype::of<float>(), {static_cast<py::ssize_t>(values.size())},
                  {static_cast<py::ssize_t>(sizeof(float))}, values.data(), owner);
  array.attr("setflags")(py::arg("write") = false);
  return array;
}

// The shortest text that reads back as the float32 value.
std::string shortest(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string report_text(const PyAnalysis& self) {
  kav::engine::MemoryOutput bytes;
  kav::FileRecords records(bytes);
  kav::engine::write_report(records, self.analysis);
  return bytes.text();
}

std::string summary_text(const PyAnalysis& self) {
  kav::engine::MemoryOutput bytes;
  kav::ConsoleOutput console(bytes);
  kav::engine::write_summary(console, self.analysis);
  console.finish_line();
  return bytes.text();
}

std::unique_ptr<PyAnalysis> analyse(py::object t, py::object x, const py::object& t_offset) {
  kav::python::pandas_as_numpy(t, x);
  kav::python::refuse_misread_values(t, "t");
  kav::python::refuse_misread_values(x, "x");
  kav::python::warn_of_precision(kav::python::inexact_integer(x, "x"), precision_warning_type);
  auto result = std::make_unique<PyAnalysis>();
  result->times = kav::python::prepare_times(t, t_offset, precision_warning_type);
  result->input_x = float32_values(x, "x");
  analyse_into(*result);
  return result;
}

py::tuple read_series(const py::object& path) {
  const std::string bytes = path_bytes(path);
  kav::PointArray read_t;
  kav::PointArray read_x;
  std::int32_t count = 0;
  {
    const py::gil_scoped_release unlocked;
    kav::FileIdentity identity;
    count = kav::engine::read_series_file(bytes.c_str(), read_t, read_x, identity);
  }
  py::array_t<float> t(count);
  py::array_t<float> x(count);
  std::copy(read_t.data(), read_t.data() + count, t.mutable_data());
  std::copy(read_x.data(), read_x.data() + count, x.mutable_data());
  return py::make_tuple(t, x);
}

// An argument that must be a number, converted here so that a wrong one is
// refused by its name alone: pybind11's own refusal prints every argument,
// whole input arrays included.
double real_argument(const py::handle& value, const char* name) {
  if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr()) && !PyNumber_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be a real number, not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
  }
  const double result = PyFloat_AsDouble(value.ptr());
  if (result == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    throw py::type_error(std::string(name) + " must be a real number");
  }
  return result;
}

// An integer argument within [low, high], refused by its name.
template <typename Integer>
Integer integer_argument(const py::handle& value, const char* name, Integer low, Integer high) {
  const std::string range = std::to_string(low) + ".." + std::to_string(high);
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an integer in " + range + ", not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
  }
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (number < py::int_(low) || number > py::int_(high)) {
    throw py::value_error(std::string(name) + " must be an integer in " + range);
  }
  return number.cast<Integer>();
}

// t and x of kav.trim_to_dip and kav.detrend, and the margin, checked: t
// taken from the smallest one in double precision, so that times that
// float32 cannot hold (Unix seconds) are still told apart; date-times as
// seconds, as kav.analyse takes them, so that any unit of them gives the
// same bits. margin comes as a double and is rounded here, in the modes of
// the analysis.
struct DipInputs {
  std::vector<float> times;
  std::vector<float> values;
  float margin = 0.0f;
};

DipInputs dip_inputs(const py::object& t, const py::object& x, const py::object& given_margin) {
  DipInputs inputs;
  inputs.margin = static_cast<float>(real_argument(given_margin, "margin"));
  kav::python::refuse_misread_values(t, "t");
  kav::python::refuse_misread_values(x, "x");
  std::vector<double> given_t;
  if (std::optional<std::vector<double>> seconds = kav::python::datetime_seconds(t)) {
    given_t = std::move(*seconds);
  } else {
    const auto numbers = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(t);
    if (!numbers || numbers.ndim() != 1)
      throw py::value_error("t must be a one-dimensional sequence of numbers");
    given_t.assign(numbers.data(), numbers.data() + numbers.size());
  }
  inputs.values = float32_values(x, "x");
  if (given_t.size() != inputs.values.size()) throw py::value_error("t and x must have the same length");
  if (!std::isfinite(inputs.margin) || inputs.margin < 0.0f)
    throw py::value_error("margin must be a finite number >= 0");
  const double* data = given_t.data();
  const std::size_t n = inputs.values.size();
  double origin = n > 0 ? data[0] : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(data[i])) throw py::value_error("t[" + std::to_string(i) + "] is not a finite number");
    origin = std::min(origin, data[i]);
  }
  inputs.times.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double from_origin = data[i] - origin;
    if (!std::isfinite(static_cast<float>(from_origin))) {
      throw py::value_error("t spans more than float32 can hold");
    }
    inputs.times[i] = static_cast<float>(from_origin);
  }
  return inputs;
}

// The pairs come back as the caller gave them, only fewer.
py::tuple trim_to_dip(py::object t, py::object x, const py::object& given_margin) {
  kav::python::pandas_as_numpy(t, x);
  const DipInputs inputs = dip_inputs(t, x, given_margin);
  const kav::DipWindow window = kav::engine::find_dip_window(inputs.times, inputs.values, inputs.margin);
  const std::size_t n = inputs.times.size();
  py::array_t<bool> keep(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i)
    keep.mutable_data()[i] = window.begin <= inputs.times[i] && inputs.times[i] <= window.end;
  const py::module_ numpy = py::module_::import("numpy");
  return py::make_tuple(numpy.attr("asarray")(t)[keep], numpy.attr("asarray")(x)[keep]);
}

// t comes back as given, x as the float32 values detrended.
py::tuple detrend(py::object t, py::object x, const py::object& given_margin) {
  kav::python::pandas_as_numpy(t, x);
  DipInputs inputs = dip_inputs(t, x, given_margin);
  py::array_t<float> detrended(static_cast<py::ssize_t>(inputs.values.size()));
  kav::engine::detrend(inputs.times, inputs.values,
                       std::span<float>(detrended.mutable_data(), inputs.values.size()), inputs.margin);
  return py::make_tuple(py::module_::import("numpy").attr("asarray")(t), detrended);
}

// t as kav.analyse takes it, so that the sigmas are in the unit it analyses.
kav::BootstrapResult bootstrap(py::object t, py::object x, const py::object& given_replicates,
                               const py::object& given_seed, const py::object& t_offset) {
  const int replicates =
      integer_argument<int>(given_replicates, "replicates", 1, kav::BOOTSTRAP_REPLICATES_MAX);
  const auto seed = integer_argument<std::uint64_t>(given_seed, "seed", 0, UINT64_MAX);
  kav::python::pandas_as_numpy(t, x);
  kav::python::refuse_misread_values(t, "t");
  kav::python::refuse_misread_values(x, "x");
  kav::python::warn_of_precision(kav::python::inexact_integer(x, "x"), precision_warning_type);
  const std::vector<float> times = kav::python::prepare_times(t, t_offset, precision_warning_type).t;
  const std::vector<float> values = float32_values(x, "x");
  SignalCheck signals;
  kav::BootstrapResult result;
  {
    const py::gil_scoped_release unlocked;
    result = kav::engine::bootstrap(times, values, {replicates, seed}, thread_workspace(), &signals);
  }
  if (signals.interrupted()) throw py::error_already_set();
  return result;
}

// A float32 result as a Python float, widened in the modes of the analysis:
// a process that reads subnormals as zero (DAZ) would make 0.0 of one.
py::float_ python_float(float value) {
  const kav::FloatingPointMode mode;
  return py::float_(static_cast<double>(value));
}

// The last overload of the module's function `name`: a call that the
// function cannot take (an argument missing, a keyword it does not know),
// refused by the argument's name as Python refuses it. pybind11's own refusal
// would print every argument, whole input arrays included.
void refuse_unmatched_calls(py::module_& module, const char* name) {
  module.def(name, [name](const py::args& args, const py::kwargs& kwargs) {
    const py::object function = py::module_::import("kav._kav").attr(name);
    const py::object signature = py::module_::import("inspect").attr("signature")(function);
    std::string reason = "arguments of types it cannot take";
    try {
      signature.attr("bind")(*args, **kwargs);
    } catch (py::error_already_set& failure) {
      if (!failure.matches(PyExc_TypeError)) throw;
      reason = py::str(failure.value());
    }
    throw py::type_error(std::string(name) + "(): " + reason);
  });
}

template <typename Getter>
void scalar_property(py::class_<PyAnalysis>& cls, const char* name, Getter getter, const char* doc) {
  cls.def_property_readonly(
      name,
      [getter](const PyAnalysis& self) {
        if constexpr (std::is_same_v<decltype(getter(self.analysis)), float>) {
          return python_float(getter(self.analysis));
        } else {
          return getter(self.analysis);
        }
      },
      doc);
}

template <typename Getter>
void array_property(py::class_<PyAnalysis>& cls, const char* name, Getter getter, const char* doc) {
  cls.def_property_readonly(
      name, [getter](py::object self) { return view(getter(self.cast<const PyAnalysis&>().analysis), self); },
      doc);
}

}  // namespace

PYBIND11_MODULE(_kav, m) {
  m.doc() =
      "KAV: where a sampled, noisy signal has its lowest point, and how well that position is\n"
      "determined, with the numbers, report and summary of the kav program, bit for bit.\n\n"
      "    t, x = kav.read_series('examples/nine_pairs.dat')\n"
      "    a = kav.analyse(t, x)\n"
      "    print(a.extremum, 'within', a.error)   # |e(To)| is a bound (about 98 %), not one sigma\n"
      "    print(kav.bootstrap(t, x).sigma_opt)  # one sigma of To\n";

  register_kav_error(m);

  // Every docstring begins with its signature as written, "name(t, x,
  // margin=0.1)\n--\n\n", from which inspect.signature and help() read it;
  // pybind11's own line would show the float32 default as 0.10000000149011612
  // and a signature that inspect cannot read.
  py::options options;
  options.disable_function_signatures();

  precision_warning_type = PyErr_NewExceptionWithDoc(
      "kav.PrecisionWarning",
      "t that float32 does not keep: distinct t become equal, or one moves by more than 1/1000 of\n"
      "the median step. kav.analyse(t, x, t_offset='auto') subtracts an offset first.",
      PyExc_UserWarning, nullptr);
  m.add_object("PrecisionWarning", py::handle(precision_warning_type));

  m.attr("SERIES_CAPACITY") = kav::SERIES_CAPACITY;
  // The table of the results, for the package's Python files and the tests:
  // (name, kind, unit, batch column, its position) each, in the order of the
  // properties.
  py::list fields;
  for (const kav::engine::ResultField& field : kav::engine::RESULT_FIELDS) {
    const char* kind = field.kind == kav::engine::ResultKind::count  ? "count"
                       : field.kind == kav::engine::ResultKind::real ? "real"
                                                                     : "array";
    fields.append(py::make_tuple(field.name, kind, field.unit, field.column, field.position));
  }
  m.attr("_RESULT_FIELDS") = py::tuple(fields);

  py::class_<PyAnalysis> cls(m, "Analysis",
                             "The results of one analysis, as kav reports them. Scalars are float32 values\n"
                             "(as Python floats); arrays are read-only float32 numpy arrays. Made by\n"
                             "kav.analyse().");
  // The results, in the order of their table (engine/result_fields.h): the
  // order of to_dict and of ==.
  for (const kav::engine::ResultField& field : kav::engine::RESULT_FIELDS) {
    switch (field.kind) {
      case kav::engine::ResultKind::count:
        scalar_property(cls, field.name, field.count, field.doc);
        break;
      case kav::engine::ResultKind::real:
        scalar_property(cls, field.name, field.real, field.doc);
        break;
      case kav::engine::ResultKind::array:
        array_property(cls, field.name, field.array, field.doc);
        break;
    }
  }
  cls.def_property_readonly(
      "t_offset",
      [](const PyAnalysis& self) { return self.times.t_offset ? self.times.t_offset : py::none(); },
      "What was subtracted from t before the analysis: None, a float, or the first date-time\n"
      "(numpy.datetime64) of date-time input; the extrema are in the unit of t - t_offset.");
  cls.def_property_readonly(
      "extremum_absolute",
      [](const PyAnalysis& self) {
        return kav::python::absolute_time(self.times, self.analysis.optimal().extremum);
      },
      "t_offset + To, on the scale of the given t: a float, or a numpy.datetime64.");
  cls.def_property_readonly(
      "symmetric_extremum_absolute",
      [](const PyAnalysis& self) {
        return kav::python::absolute_time(self.times, self.analysis.symmetric().extremum);
      },
      "t_offset + To(.5), on the scale of the given t: a float, or a numpy.datetime64.");
  cls.def("report", &report_text,
          "report(self)\n--\n\nThe report file, the exact text kav writes (CR LF line ends).");
  cls.def("summary", &summary_text,
          "summary(self)\n--\n\nThe console summary, the exact text kav shows before its closing message (CR "
          "LF line ends).");
  cls.def("__repr__", [](const PyAnalysis& self) {
    const kav::Solution optimal = self.analysis.optimal();
    std::string text = "<kav.Analysis N=" + std::to_string(self.analysis.point_count()) +
                       " To=" + shortest(optimal.extremum) + " bound |e(To)|=" + shortest(optimal.error);
    const kav::Warnings warnings = kav::python::warnings_of(self);
    for (std::size_t i = 0; i < warnings.items().size(); ++i) {
      text += (i == 0 ? " warnings=" : ",") + std::string(warnings.items()[i].code);
    }
    return text + ">";
  });

  // The entries that convert their arguments to float32 themselves hold the
  // modes of the analysis for their span (common/floating_point_mode.h), as
  // every call into the engine does: a process that flushes subnormals to
  // zero (an extension built with -ffast-math sets FTZ and DAZ) would
  // otherwise convert them to zeros.
  const py::call_guard<kav::FloatingPointMode> modes;
  m.def("analyse", &analyse, py::arg("t"), py::arg("x"), py::arg("t_offset") = py::none(), modes,
        "analyse(t, x, t_offset=None)\n--\n\n"
        "Analyses the pairs (t[i], x[i]) in any order, as kav does. The GIL is released while it runs.\n\n"
        "Parameters\n"
        "----------\n"
        "t, x : array_like\n"
        "    Of equal length, converted to float32. A value that is not finite or does not fit float32\n"
        "    is a ValueError naming its index; a masked array, complex numbers, strings, bytes and\n"
        "    arrays of Python objects are a TypeError (the conversion would misread them); an integer\n"
        "    of x that float32 cannot hold exactly gives a kav.PrecisionWarning. numpy datetime64 or\n"
        "    pandas date-times are analysed as seconds since their first value, which is the t_offset;\n"
        "    timedelta64 durations as seconds. Two pandas Series are paired by index label (the same\n"
        "    labels in another order: x in the order of t; other labels are a ValueError); nullable\n"
        "    dtypes (Int64, Float64: convert_dtypes()) and date-times with a time zone are taken; a\n"
        "    missing value (pd.NA, NaT) is a ValueError naming its row, never dropped.\n"
        "t_offset : None, 'auto' or float, optional\n"
        "    Subtracted from t first ('auto': the smallest t), since t as float32 keeps about 7\n"
        "    significant digits; without it, t that float32 does not keep give a kav.PrecisionWarning.\n\n"
        "Returns\n"
        "-------\n"
        "Analysis\n"
        "    The results, as kav reports them.\n\n"
        "Raises\n"
        "------\n"
        "KavError\n"
        "    Fewer than 3 or more than 512 pairs, a series without a level set, an arithmetic fault.");
  cls.def_property_readonly(
      "warnings", [](const PyAnalysis& self) { return warning_list(kav::python::warnings_of(self).items()); },
      "What the result is worth: a list of (code, sentence), empty when nothing is amiss. The codes:\n"
      "'zero-error' (|e(To)| is 0: all x equal, all t equal, or centroids that coincide), 'snr-below-1',\n"
      "'few-level-sets' (fewer than three), 'to-at-end' (To within one sampling step of an end),\n"
      "'flank-cut' (the window starts or ends inside the dip: its two ends differ by more than 30 % of\n"
      "the depth and 4 sigma of the noise), 'baseline-trend' (the baseline's mean before the dip and\n"
      "after it differ by more than 4 sigma of the noise and 2 % of the depth: kav.detrend helps),\n"
      "'mostly-baseline' (more than 25 % of the pairs lie on a flat baseline beside the dip, where\n"
      "kav.trim_to_dip would keep fewer pairs than the series has, never at 32 pairs or fewer, and the\n"
      "dip is 30 times the noise deep: there trimming lowered the RMS error of To in 508 of 710\n"
      "conditions of the accuracy study, not on flat-bottomed dips or a spot near the bottom).\n"
      "'snr-below-1' judges the SNR on the noise of the values' fifth differences (red noise does not\n"
      "pass it for a dip), on kav's SNR below 18 pairs. A warning never changes a number. A KavError\n"
      "has warnings too: [('peak', ...)] when a series without a level set has a peak instead.");

  py::class_<kav::BootstrapResult>(m, "Bootstrap", "One-sigma errors of To and To(.5) from kav.bootstrap().")
      .def_property_readonly(
          "sigma_opt", [](const kav::BootstrapResult& self) { return python_float(self.sigma_opt); },
          "One sigma of To: the standard deviation of To over the replicates that succeeded.")
      .def_property_readonly(
          "sigma_sym", [](const kav::BootstrapResult& self) { return python_float(self.sigma_sym); },
          "One sigma of To(.5).")
      .def_readonly("succeeded", &kav::BootstrapResult::succeeded,
                    "Replicates analysed without failure (the sigmas need 2; else they are 0).")
      .def_readonly("replicates", &kav::BootstrapResult::replicates, "Replicates tried.")
      .def_readonly("block_length", &kav::BootstrapResult::block_length, "Samples per resampled block.")
      .def("__repr__",
           [](const kav::BootstrapResult& self) {
             return "<kav.Bootstrap sigma_opt=" + shortest(self.sigma_opt) +
                    " sigma_sym=" + shortest(self.sigma_sym) +
                    " succeeded=" + std::to_string(self.succeeded) + "/" + std::to_string(self.replicates) +
                    ">";
           })
      // The float32 sigmas travel as their bits, so that a copy is the same result.
      .def("__eq__",
           [](const kav::BootstrapResult& self, const kav::BootstrapResult& other) {
             return std::bit_cast<std::uint32_t>(self.sigma_opt) ==
                        std::bit_cast<std::uint32_t>(other.sigma_opt) &&
                    std::bit_cast<std::uint32_t>(self.sigma_sym) ==
                        std::bit_cast<std::uint32_t>(other.sigma_sym) &&
                    self.succeeded == other.succeeded && self.replicates == other.replicates &&
                    self.block_length == other.block_length;
           })
      .def(py::pickle(
          [](const kav::BootstrapResult& self) {
            return py::make_tuple(std::bit_cast<std::uint32_t>(self.sigma_opt),
                                  std::bit_cast<std::uint32_t>(self.sigma_sym), self.succeeded,
                                  self.replicates, self.block_length);
          },
          [](const py::tuple& state) {
            if (state.size() != 5) throw py::value_error("not the state of a kav.Bootstrap");
            kav::BootstrapResult result;
            result.sigma_opt = std::bit_cast<float>(state[0].cast<std::uint32_t>());
            result.sigma_sym = std::bit_cast<float>(state[1].cast<std::uint32_t>());
            result.succeeded = state[2].cast<int>();
            result.replicates = state[3].cast<int>();
            result.block_length = state[4].cast<int>();
            return result;
          }));

  m.def("trim_to_dip", &trim_to_dip, py::arg("t"), py::arg("x"), py::arg("margin") = kav::TRIM_MARGIN_DEFAULT,
        modes,
        "trim_to_dip(t, x, margin=0.1)\n--\n\n"
        "The pairs of the dip and a margin around it, in their order. On a copy ordered by time and\n"
        "smoothed by a running median of about sqrt(N) samples, the dip runs from the last sample\n"
        "before the minimum at or above the level 10 % of the depth below the baseline (the lower of\n"
        "the two ends) to the first such sample after it; it is widened by margin times its width on\n"
        "each side, and then, where that holds fewer than 32 pairs, a pair at a time on alternate\n"
        "sides to 32: a series of 32 pairs or fewer comes back whole, as does one without a dip. A\n"
        "window that is mostly flat baseline limits To to about 1 % of the dip's width\n"
        "(docs/accuracy.md); trimming lifts that floor, where a window of fewer than 32 pairs made To\n"
        "worse. It prepares a series: kav.analyse() of a given series is never changed by it.\n\n"
        "Parameters\n"
        "----------\n"
        "t, x : array_like\n"
        "    The pairs, of equal length; t is read in double precision (Unix times keep their digits),\n"
        "    date-times as seconds.\n"
        "margin : float, default 0.1\n"
        "    The widening on each side, as a fraction of the dip's width: finite and >= 0.\n\n"
        "Returns\n"
        "-------\n"
        "(t, x) : tuple of numpy.ndarray\n"
        "    The pairs kept, as numpy arrays of the values given (for analyse(t, x, t_offset='auto')).");
  m.def("detrend", &detrend, py::arg("t"), py::arg("x"), py::arg("margin") = kav::TRIM_MARGIN_DEFAULT, modes,
        "detrend(t, x, margin=0.1)\n--\n\n"
        "The series with a straight baseline removed: x minus the line fitted by least squares to the\n"
        "pairs outside the dip that trim_to_dip finds (widened by margin times its width on each side,\n"
        "before the floor of 32 pairs), so that the baseline lies about 0 and the dip keeps its depth.\n"
        "With fewer than 3 pairs on either side of the dip, or no dip, x comes back unchanged. For the\n"
        "warning 'baseline-trend': kav.analyse(*kav.detrend(t, x), t_offset='auto').\n\n"
        "Parameters\n"
        "----------\n"
        "t, x : array_like\n"
        "    The pairs, as trim_to_dip takes them.\n"
        "margin : float, default 0.1\n"
        "    The widening of the dip on each side, as a fraction of its width: finite and >= 0.\n\n"
        "Returns\n"
        "-------\n"
        "(t, x) : tuple of numpy.ndarray\n"
        "    t as given, and x detrended as float32.");
  m.def("bootstrap", &bootstrap, py::arg("t"), py::arg("x"), py::arg("replicates") = 200, py::arg("seed") = 0,
        py::arg("t_offset") = py::none(), modes,
        "bootstrap(t, x, replicates=200, seed=0, t_offset=None)\n--\n\n"
        "One-sigma errors of To and To(.5) by a residual moving-block bootstrap: the series is\n"
        "analysed, its residuals from the smoothed signal are resampled in blocks (their length from\n"
        "the noise's lag-one correlation, so that correlated noise is covered) and added to the\n"
        "smoothed signal, and each replicate is analysed again; a bias of the dip's shape, seen as To\n"
        "and To(.5) parting by more than the noise moves them, is added in quadrature (coverage by\n"
        "shape and noise: docs/accuracy/claims.md). The same seed gives the same result, bit for\n"
        "bit. The GIL is released while it runs; a signal is looked for every 50 ms meanwhile, so\n"
        "Ctrl-C raises KeyboardInterrupt. Use it, not |e(To)|, where a one-sigma error is wanted.\n\n"
        "Parameters\n"
        "----------\n"
        "t, x : array_like\n"
        "    The pairs, as kav.analyse() takes them (pandas Series paired by index label, nullable\n"
        "    dtypes taken; numpy datetime64 or pandas date-times as seconds since their first value).\n"
        "replicates : int, default 200\n"
        "    The resampled series analysed, 1..100000.\n"
        "seed : int, default 0\n"
        "    The seed of the resampling, 0..2**64-1.\n"
        "t_offset : None, 'auto', float or numpy.datetime64, default None\n"
        "    As for kav.analyse(): subtracted from t first; without it, t that float32 does not keep\n"
        "    give a kav.PrecisionWarning.\n\n"
        "Returns\n"
        "-------\n"
        "Bootstrap\n"
        "    sigma_opt, sigma_sym (in the unit of the analysed t: seconds for date-times) and the\n"
        "    replicates that succeeded.\n\n"
        "Raises\n"
        "------\n"
        "KavError\n"
        "    The series' own failures, as kav.analyse() raises them.");
  m.def("read_series", &read_series, py::arg("path"),
        "read_series(path)\n--\n\n"
        "Reads a series file with kav's reader rules (free-format numbers t1 x1 t2 x2 ..., CR LF\n"
        "line ends, at most 512 pairs).\n\n"
        "Parameters\n"
        "----------\n"
        "path : str, bytes or os.PathLike\n"
        "    The series file.\n\n"
        "Returns\n"
        "-------\n"
        "(t, x) : tuple of numpy.ndarray\n"
        "    Two float32 arrays.\n\n"
        "Raises\n"
        "------\n"
        "KavError\n"
        "    The reader's failures, naming the file as given.");

  for (const char* name : {"analyse", "trim_to_dip", "bootstrap", "read_series"})
    refuse_unmatched_calls(m, name);

  m.attr("__version__") = std::string(kav::PROGRAM_VERSION);
  kav::python::register_analysis_protocols(cls);
  kav::python::register_many_series(m);
  kav::python::register_picture(cls);
  kav::python::register_table_reading(m);
  kav::python::register_dips(m);
}
