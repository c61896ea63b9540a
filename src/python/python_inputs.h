// What the module accepts from Python: array-likes of numbers and paths.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace kav::python {

// The values of an array-like as float32, each one finite and within the
// float32 range, or ValueError naming the first that is not (`name` is how the
// message calls the array: "t", "series[3] x").
std::vector<float> float32_values(pybind11::handle values, const std::string& name);

// A path as str, bytes or os.PathLike, as the bytes the file system sees
// (os.fsencode); ValueError for a path that holds a NUL byte, which no file
// can have.
std::string path_bytes(pybind11::handle path);

// Whether `item` is a path rather than a series: str, bytes or os.PathLike.
bool is_path(pybind11::handle item);

}  // namespace kav::python
