// SPDX-License-Identifier: MIT
#include "python/dips.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dip_finding.h"

namespace py = pybind11;

namespace kav::python {
namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

std::span<const double> doubles(const Doubles& array) {
  return {array.data(), static_cast<std::size_t>(array.size())};
}

template <typename T>
py::array_t<T> numpy_of(const std::vector<T>& values) {
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

const char* cut_name(dips::Cut cut) {
  switch (cut) {
    case dips::Cut::record_start:
      return "refused: its first flank runs back to the record's start";
    case dips::Cut::record_end:
      return "refused: its second flank runs on to the record's end";
    case dips::Cut::gap_before:
      return "refused: its first flank runs back to a gap";
    case dips::Cut::gap_after:
      return "refused: its second flank runs on to a gap";
    case dips::Cut::none:
      break;
  }
  return "";
}

py::dict find_dips(const Doubles& t_array, const Floats& x_array, double min_depth, std::size_t block) {
  const std::span<const double> t = doubles(t_array);
  const std::span<const float> x{x_array.data(), static_cast<std::size_t>(x_array.size())};
  if (t.size() != x.size()) throw py::value_error("t and x must have the same length");
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!std::isfinite(t[i]) || !std::isfinite(x[i])) {
      throw py::value_error("pair " + std::to_string(i) + " is not a pair of finite numbers");
    }
    if (i > 0 && t[i] < t[i - 1]) {
      throw py::value_error("t goes back in time at index " + std::to_string(i) +
                            ": the record must be in time order");
    }
  }
  dips::Detection detection;
  {
    const py::gil_scoped_release released;
    detection = dips::detect_dips(t, x, {min_depth, block});
  }
  std::vector<std::int64_t> bottom, first, stop, every;
  std::vector<double> depth;
  py::list refused;
  for (const dips::FoundDip& dip : detection.dips) {
    const dips::WindowRows rows =
        dips::dip_window_rows(t, dip, dips::segment_of(detection.segments, dip.bottom));
    bottom.push_back(static_cast<std::int64_t>(dip.bottom));
    first.push_back(rows.refused ? -1 : static_cast<std::int64_t>(rows.first));
    stop.push_back(rows.refused ? -1 : static_cast<std::int64_t>(rows.last + 1));
    every.push_back(static_cast<std::int64_t>(rows.every));
    depth.push_back(dip.depth);
    refused.append(cut_name(dip.cut));
  }
  py::dict result;
  result["bottom"] = numpy_of(bottom);
  result["first"] = numpy_of(first);
  result["stop"] = numpy_of(stop);
  result["every"] = numpy_of(every);
  result["depth"] = numpy_of(depth);
  result["refused"] = refused;
  result["sigma"] = detection.sigma;
  return result;
}

py::list depth_classes(const Doubles& depths) {
  py::list names;
  for (const dips::DepthClass c : dips::depth_classes(doubles(depths))) {
    names.append(c == dips::DepthClass::deep ? "deep" : c == dips::DepthClass::shallow ? "shallow" : "");
  }
  return names;
}

py::dict fit_period(const Doubles& times, const Doubles& cycles, const py::object& sigmas, bool quadratic) {
  Doubles sigma_array;
  std::span<const double> sigma_span;
  if (!sigmas.is_none()) {
    sigma_array = Doubles::ensure(sigmas);
    if (!sigma_array) throw py::type_error("sigmas must be numbers");
    sigma_span = doubles(sigma_array);
    for (const double s : sigma_span) {
      if (!(s > 0.0) || !std::isfinite(s)) throw py::value_error("every sigma must be positive and finite");
    }
  }
  if (times.size() != cycles.size() || (!sigmas.is_none() && sigma_array.size() != times.size())) {
    throw py::value_error("times, cycles and sigmas must have the same length");
  }
  const dips::PeriodFit fit = dips::fit_period(doubles(times), doubles(cycles), sigma_span, quadratic);
  py::dict result;
  result["fitted"] = fit.fitted;
  result["period"] = fit.period;
  result["sigma_period"] = fit.sigma_period;
  result["epoch"] = fit.epoch;
  result["sigma_epoch"] = fit.sigma_epoch;
  result["change"] = fit.change;
  result["sigma_change"] = fit.sigma_change;
  result["dips"] = fit.dips;
  result["chi2_per_dof"] = fit.chi2_per_dof;
  result["weighted"] = fit.weighted;
  return result;
}

py::object estimate_period(const Doubles& times) {
  const std::optional<double> period = dips::estimate_period(doubles(times));
  return period ? py::object(py::float_(*period)) : py::object(py::none());
}

py::array_t<double> cycles(const Doubles& times, double epoch, double period, double step) {
  std::vector<double> values;
  for (const double time : doubles(times)) values.push_back(dips::cycle_of(time, epoch, period, step));
  return numpy_of(values);
}

}  // namespace

void register_dips(py::module_& module) {
  module.def("_find_dips", &find_dips, py::arg("t"), py::arg("x"), py::arg("min_depth"), py::arg("block"));
  module.def("_depth_classes", &depth_classes, py::arg("depths"));
  module.def("_fit_period", &fit_period, py::arg("times"), py::arg("cycles"), py::arg("sigmas"),
             py::arg("quadratic"));
  module.def("_estimate_period", &estimate_period, py::arg("times"));
  module.def("_cycles", &cycles, py::arg("times"), py::arg("epoch"), py::arg("period"), py::arg("step"));
}

}  // namespace kav::python
