// SPDX-License-Identifier: MIT
// What the module accepts from Python: array-likes of numbers and paths.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

namespace kav::python {

// The values of an array-like as float32, each one finite and within the
// float32 range, or ValueError naming the first that is not (`name` is how the
// message calls the array: "t", "series[3] x").
std::vector<float> float32_values(pybind11::handle values, const std::string& name);

// t and x with pandas objects as the numpy arrays kav reads (see
// kav/_pandas_inputs.py): two Series paired by their index labels, date-times
// with a zone as UTC, the nullable dtypes as numpy's, a missing value refused
// naming its row. Anything else is left as given. `name` prefixes the
// messages ("series 'a'"), empty for a single series.
void pandas_as_numpy(pybind11::object& t, pybind11::object& x, const std::string& name = "");

// The durations of a numpy timedelta64 array as seconds; nothing for any
// other array-like.
std::optional<std::vector<double>> timedelta_seconds(pybind11::handle values, const std::string& name = "t");

// A path as str, bytes or os.PathLike, as the bytes the file system sees
// (os.fsencode); ValueError for a path that holds a NUL byte, which no file
// can have.
std::string path_bytes(pybind11::handle path);

// Whether `item` is a path rather than a series: str, bytes or os.PathLike.
bool is_path(pybind11::handle item);

}  // namespace kav::python
