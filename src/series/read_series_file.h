// SPDX-License-Identifier: MIT
// A series file read by its path: opened (see open_series_file.h), read by
// the series reader (lines ending in CR LF) and closed, whatever way the read
// ends. This is the file reading of every program built on the analysis; the
// dialog of kav, which also knows device names and the console, opens its
// series file the same way and reads it through its own buffer. Every
// failure names the file by `path` as given.
#pragma once

#include <cstdint>

#include "common/file_identity.h"
#include "common/fixed_array.h"

namespace kav {

// Returns point_count, 0 <= point_count <= MAX_POINTS; `identity` tells which
// file was read. path is terminated by '\0'.
std::int32_t read_series_file(const char* path, PointArray& series_t, PointArray& series_x,
                              FileIdentity& identity);

}  // namespace kav
