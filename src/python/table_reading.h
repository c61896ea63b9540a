// SPDX-License-Identifier: MIT
// kav._read_table: a text table read by kav-import's own code (its columns,
// header, time-stamp, window and precision rules), for kav.read_table.
#pragma once

#include <pybind11/pybind11.h>

namespace kav::python {

void register_table_reading(pybind11::module_& module);

}  // namespace kav::python
