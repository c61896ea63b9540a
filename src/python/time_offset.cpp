// SPDX-License-Identifier: MIT
#include "python/time_offset.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "common/floating_point_mode.h"
#include "common/number_text.h"
#include "python/array_checks.h"
#include "python/python_inputs.h"

namespace py = pybind11;

namespace kav::python {

namespace {

std::string shown(double value) {
  return general_text(value, 17);
}

// The same rule as kav-import's: distinct t that become one float32, or a
// float32 farther from its t than 1/1000 of the median step between
// distinct t. Empty when float32 keeps them.
std::string precision_loss(const std::vector<double>& t) {
  const std::size_t count = t.size();
  if (count < 2) return "";
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  // The order by (t, position) is a strict total order on positions, so its
  // sort is unique; where t never falls (the usual case: the values are
  // finite here) the positions as they are already follow it, and the sort
  // would give them back unchanged.
  if (!std::is_sorted(t.begin(), t.end())) {
    std::sort(order.begin(), order.end(),
              [&t](std::size_t a, std::size_t b) { return t[a] != t[b] ? t[a] < t[b] : a < b; });
  }
  std::vector<double> steps;
  std::size_t distinct = 1, kept = 1;
  long merged_a = -1, merged_b = -1;
  std::size_t previous = order[0];
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t current = order[k];
    if (t[current] == t[previous]) continue;
    ++distinct;
    steps.push_back(t[current] - t[previous]);
    if (static_cast<float>(t[current]) != static_cast<float>(t[previous])) {
      ++kept;
    } else if (merged_a < 0 || static_cast<long>(std::min(previous, current)) < merged_a) {
      merged_a = static_cast<long>(std::min(previous, current));
      merged_b = static_cast<long>(std::max(previous, current));
    }
    previous = current;
  }
  const std::string head =
      "kav holds t as float32 (a 24-bit significand, about 7 significant digits), which does not keep these "
      "t: ";
  if (merged_a >= 0) {
    const auto a = static_cast<std::size_t>(merged_a), b = static_cast<std::size_t>(merged_b);
    return head + "t[" + std::to_string(a) + "] = " + shown(t[a]) + " and t[" + std::to_string(b) +
           "] = " + shown(t[b]) + " both become " + shown(static_cast<float>(t[a])) + ", and " +
           std::to_string(distinct) + " distinct t become " + std::to_string(kept);
  }
  if (steps.empty()) return "";
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
  const double step = steps[steps.size() / 2];
  double worst = 0.0;
  long worst_at = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const double moved = std::fabs(static_cast<double>(static_cast<float>(t[i])) - t[i]);
    if (moved * 1000.0 > step && moved > worst) {
      worst = moved;
      worst_at = static_cast<long>(i);
    }
  }
  if (worst_at < 0) return "";
  const auto w = static_cast<std::size_t>(worst_at);
  return head + "t[" + std::to_string(w) + "] = " + shown(t[w]) + " becomes " +
         shown(static_cast<float>(t[w])) + ", " + shown(worst) +
         " away, more than 1/1000 of the median step " + shown(step);
}

// The first t cut toward zero to a multiple of the power of ten just above
// the range (max - min).
double automatic_offset(const std::vector<double>& t) {
  if (t.empty()) return 0.0;
  const auto [low, high] = std::minmax_element(t.begin(), t.end());
  double power = 1.0;
  while (power <= *high - *low && power < 1e300) power *= 10.0;
  return std::trunc(t.front() / power) * power;
}

// What precision_loss found in t less `used` (0: no offset), with what can be
// done about it: t_offset='auto' is advised only where its offset keeps these
// t; where it does not (t near 0 already, or steps too fine for their span),
// no offset does.
std::string loss_advice(const std::string& loss, const std::vector<double>& t, double used) {
  if (loss.empty()) return loss;
  const std::string after = used != 0.0 ? " (t less the offset " + shown(used) + ")" : "";
  const double offset = automatic_offset(t);
  if (offset != used) {
    std::vector<double> shifted(t);
    for (double& value : shifted) value -= offset;
    if (precision_loss(shifted).empty())
      return loss + after + "; pass t_offset='auto' (or a number) to analyse t - offset";
  }
  return loss + after +
         "; no offset keeps t whose steps are this fine for their span: analyse a shorter span";
}

std::vector<float> as_float32(const std::vector<double>& t) {
  std::vector<float> result(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    const float value = static_cast<float>(t[i]);
    if (!std::isfinite(t[i]) || !std::isfinite(value)) {
      throw py::value_error("t[" + std::to_string(i) + "] = " + shown(t[i]) +
                            (std::isfinite(t[i]) ? " does not fit float32" : " is not a finite number"));
    }
    result[i] = value;
  }
  return result;
}

// Date-times as nanoseconds since 1970, or nothing when t holds none.
bool datetime_nanoseconds(const py::object& t, std::vector<std::int64_t>& ns) {
  const py::module_ numpy = py::module_::import("numpy");
  py::object values = t;
  // pandas: a Series or index of date-times (with a zone or without) as UTC datetime64[ns].
  if (py::hasattr(t, "dtype") && py::hasattr(t, "to_numpy") && !py::isinstance<py::array>(t)) {
    const std::string kind = py::str(t.attr("dtype"));
    if (kind.rfind("datetime64", 0) != 0) return false;
    if (py::hasattr(t, "dt")) {
      values = py::hasattr(t.attr("dt"), "tz") && !t.attr("dt").attr("tz").is_none()
                   ? t.attr("dt").attr("tz_convert")("UTC").attr("dt").attr("tz_localize")(py::none())
                   : t;
    } else if (py::hasattr(t, "tz") && !t.attr("tz").is_none()) {
      values = t.attr("tz_convert")("UTC").attr("tz_localize")(py::none());
    }
    values = values.attr("to_numpy")();
  }
  const py::array array = numpy.attr("asarray")(values);
  if (py::str(array.attr("dtype").attr("kind")).cast<std::string>() != "M") return false;
  if (array.ndim() != 1) throw py::value_error("t must be one-dimensional");
  const py::array nanoseconds = array.attr("astype")("datetime64[ns]").attr("astype")("int64");
  const auto data = nanoseconds.cast<py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>>();
  const py::array not_a_time = numpy.attr("isnat")(array);
  const auto missing = not_a_time.cast<py::array_t<bool, py::array::c_style | py::array::forcecast>>();
  ns.resize(static_cast<std::size_t>(data.size()));
  for (std::size_t i = 0; i < ns.size(); ++i) {
    if (missing.data()[i]) throw py::value_error("t[" + std::to_string(i) + "] is NaT, not a time");
    ns[i] = data.data()[i];
  }
  return true;
}

// A loss warned of at once, or handed to the caller that warns once for many series.
void report_loss(const std::string& loss, py::handle precision_warning, std::string* loss_out) {
  if (loss_out != nullptr) {
    *loss_out = loss;
  } else {
    warn_of_precision(loss, precision_warning);
  }
}

// Date-times in ns since 1970 as seconds since `origin_ns`.
std::vector<double> seconds_since(const std::vector<std::int64_t>& ns, std::int64_t origin_ns) {
  std::vector<double> seconds(ns.size());
  for (std::size_t i = 0; i < ns.size(); ++i) seconds[i] = static_cast<double>(ns[i] - origin_ns) / 1e9;
  return seconds;
}

}  // namespace

PreparedTimes prepare_times(const py::object& t, const py::object& t_offset, py::handle precision_warning,
                            std::string* loss_out) {
  PreparedTimes prepared;
  prepared.t_offset = py::none();
  std::vector<std::int64_t> ns;
  if (datetime_nanoseconds(t, ns)) {
    // Seconds since the first date-time (or since t_offset, a datetime64).
    prepared.datetimes = true;
    prepared.origin_ns = ns.empty() ? 0 : ns.front();
    if (!t_offset.is_none() && !py::isinstance<py::str>(t_offset)) {
      const py::module_ numpy = py::module_::import("numpy");
      const py::object given = numpy.attr("datetime64")(t_offset, "ns");
      prepared.origin_ns = given.attr("astype")("int64").cast<std::int64_t>();
    }
    prepared.t = as_float32(seconds_since(ns, prepared.origin_ns));
    prepared.t_offset = py::module_::import("numpy").attr("datetime64")(prepared.origin_ns, "ns");
    return prepared;
  }

  // float32 t without an offset (what kav.read_series and kav.read_table give)
  // are taken as they are. Proof that nothing is lost by skipping the check of
  // precision: widening a float32 to double is exact and rounding it back to
  // float32 gives it again, so no two distinct t become one and none moves;
  // precision_loss() would say nothing. A non-finite value is refused with
  // the same message as below (the widened value is shown).
  if (t_offset.is_none() && py::isinstance<py::array_t<float>>(t)) {
    const auto given = py::reinterpret_borrow<py::array_t<float>>(t);
    if (given.ndim() != 1) {
      throw py::value_error("t must be one-dimensional, not of " + std::to_string(given.ndim()) +
                            " dimensions");
    }
    const auto values = given.unchecked<1>();
    prepared.t.resize(static_cast<std::size_t>(values.shape(0)));
    for (py::ssize_t i = 0; i < values.shape(0); ++i) {
      if (!std::isfinite(values(i))) {
        throw py::value_error("t[" + std::to_string(i) + "] = " + shown(static_cast<double>(values(i))) +
                              " is not a finite number");
      }
      prepared.t[static_cast<std::size_t>(i)] = values(i);
    }
    return prepared;
  }

  // Durations (numpy timedelta64) are seconds, as date-times are.
  std::optional<std::vector<double>> durations = timedelta_seconds(t);
  if (!durations) {
    const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(t);
    if (!array) throw py::value_error("t must be a sequence of numbers");
    if (array.ndim() != 1) {
      throw py::value_error("t must be one-dimensional, not of " + std::to_string(array.ndim()) +
                            " dimensions");
    }
    durations.emplace(array.data(), array.data() + array.size());
  }
  std::vector<double> values = std::move(*durations);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i]))
      throw py::value_error("t[" + std::to_string(i) + "] = " + shown(values[i]) + " is not a finite number");
  }
  if (t_offset.is_none()) {
    std::string loss = precision_loss(values);
    // An integer above 2^53 reached double already rounded, where the rule
    // cannot see what float32 makes of it.
    if (loss.empty())
      loss = inexact_integer(t, "t", std::int64_t{1} << 53);
    else
      loss = loss_advice(loss, values, 0.0);
    report_loss(loss, precision_warning, loss_out);
    // Integers are rounded to float32 once, from themselves.
    std::optional<std::vector<float>> integers = integers_as_float32(t);
    prepared.t = integers ? std::move(*integers) : as_float32(values);
    return prepared;
  }
  if (py::isinstance<py::str>(t_offset)) {
    if (t_offset.cast<std::string>() != "auto")
      throw py::value_error("t_offset must be None, 'auto' or a number");
    prepared.offset = automatic_offset(values);
  } else {
    prepared.offset = t_offset.cast<double>();
    if (!std::isfinite(prepared.offset)) throw py::value_error("t_offset must be a finite number");
  }
  std::vector<double> shifted(values);
  for (double& value : shifted) value -= prepared.offset;
  // An offset keeps the digits of t far from 0, never steps too fine for their span.
  report_loss(loss_advice(precision_loss(shifted), values, prepared.offset), precision_warning, loss_out);
  prepared.t = as_float32(shifted);
  prepared.t_offset = py::float_(prepared.offset);
  return prepared;
}

std::optional<std::vector<double>> datetime_seconds(const py::object& t) {
  std::vector<std::int64_t> ns;
  if (!datetime_nanoseconds(t, ns)) return std::nullopt;
  return seconds_since(ns, ns.empty() ? 0 : ns.front());
}

double absolute_seconds(const PreparedTimes& times, float analysed) {
  const FloatingPointMode mode;  // the sum rounded to nearest, whatever the process's rounding
  return times.offset + static_cast<double>(analysed);
}

std::int64_t absolute_nanoseconds(const PreparedTimes& times, float analysed) {
  const FloatingPointMode mode;
  return times.origin_ns + static_cast<std::int64_t>(std::llround(static_cast<double>(analysed) * 1e9));
}

py::object absolute_time(const PreparedTimes& times, float analysed) {
  if (!times.datetimes) return py::float_(absolute_seconds(times, analysed));
  return py::module_::import("numpy").attr("datetime64")(absolute_nanoseconds(times, analysed), "ns");
}

}  // namespace kav::python
