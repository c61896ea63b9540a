// SPDX-License-Identifier: MIT
// The columns of kav.table made straight from the analyses of a batch, with
// no kav.Analysis kept: kav-batch's columns, t's offset and the extrema on
// the scale of the given t, and the bootstrap's sigmas where asked for.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "python/time_offset.h"

namespace kav::python {

// The numbers of kav-batch's real columns (t_opt .. error_sym), in its order.
inline constexpr std::size_t TABLE_VALUES = engine::REAL_COLUMN_COUNT;

// What a batch's thread takes from its analysis for a row, before it
// analyses the next series in the same place.
struct TableRow {
  std::int32_t n = 0;
  std::array<float, TABLE_VALUES> values{};
  float extremum = 0.0f;  // To and To(.5), for the extrema on the scale of t
  float symmetric_extremum = 0.0f;
  std::string warnings;  // the codes, separated by blanks
  float sigma_opt = 0.0f;
  float sigma_sym = 0.0f;
};

TableRow table_row(const engine::Analysis& analysis);

class TableColumns {
 public:
  explicit TableColumns(bool sigmas);
  // A row for the next series, failed until its result is set; `file` is its
  // source (a path as given is shown as text).
  void add_row(const pybind11::object& file);
  void set_result(std::size_t row, const TableRow& result, const PreparedTimes& times);
  void set_failure(std::size_t row, const RunFailure& failure, const Warning& hint);
  // The columns, as kav.table's raw parts (kav/_many_series.py makes the table).
  pybind11::dict release();

 private:
  pybind11::str shared_text(const std::string& text);

  bool sigmas_;
  pybind11::object fsdecode_;
  pybind11::str ok_;
  pybind11::list file_, status_, warnings_;
  std::vector<std::int32_t> n_;
  std::array<std::vector<float>, TABLE_VALUES> values_;
  std::vector<float> sigma_opt_, sigma_sym_;
  std::vector<std::uint8_t> datetimes_;
  std::array<std::vector<double>, 3> seconds_;            // t_offset, extremum_absolute, symmetric_...
  std::array<std::vector<std::int64_t>, 3> nanoseconds_;  // the same for date-times
  std::map<std::string, pybind11::str> texts_;            // the few distinct warnings cells, each made once
};

}  // namespace kav::python
