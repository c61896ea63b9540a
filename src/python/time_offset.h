// SPDX-License-Identifier: MIT
// The times of kav.analyse as kav can hold them. kav stores t as float32 (a
// 24-bit significand, about 7 significant digits), so Unix times in seconds
// or day numbers with fractions lose their last digits; an offset
// subtracted first keeps them. numpy datetime64 and pandas date-times become
// seconds since their first value, which is their offset; they are never
// read as nanosecond counts.
//
//   t_offset=None     t as given; a PrecisionWarning when float32 makes
//                     distinct t equal or moves one by more than 1/1000 of
//                     the median step
//   t_offset="auto"   t - OFFSET, OFFSET the first t cut to a multiple of the
//                     power of ten just above the range of t
//   t_offset=V        t - V
//
// Example: t = 1.7e9 + arange(300) with "auto" is analysed as 0 ... 299,
// with t_offset 1700000000.0.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::python {

struct PreparedTimes {
  std::vector<float> t;        // what kav analyses
  pybind11::object t_offset;   // None, a float, or a numpy.datetime64
  double offset = 0.0;         // a float offset (0 without one)
  bool datetimes = false;      // t held date-times
  std::int64_t origin_ns = 0;  // their first value, in ns since 1970
};

// precision_warning: the class kav.PrecisionWarning. With `loss_out`, what
// float32 does not keep is put there (empty: nothing) instead of warned of.
PreparedTimes prepare_times(const pybind11::object& t, const pybind11::object& t_offset,
                            pybind11::handle precision_warning, std::string* loss_out = nullptr);

// numpy datetime64 or pandas date-times as seconds since their first value
// (nothing for t of another kind), as prepare_times takes them.
std::optional<std::vector<double>> datetime_seconds(const pybind11::object& t);

// A time kav computed (unit of the analysed t) on the scale of the given t:
// a float, or a numpy.datetime64 for date-times.
pybind11::object absolute_time(const PreparedTimes& times, float analysed);
// The same as seconds on the scale of t (t_offset + analysed), and as
// nanoseconds since 1970 for date-times.
double absolute_seconds(const PreparedTimes& times, float analysed);
std::int64_t absolute_nanoseconds(const PreparedTimes& times, float analysed);

}  // namespace kav::python
