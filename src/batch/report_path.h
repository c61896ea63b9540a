// SPDX-License-Identifier: MIT
// Where the report of a series goes.
#pragma once

#include <string>
#include <string_view>

namespace kav::batch {

// The series name with the extension of its last component replaced by
// ".rep" ("run/a.dat" gives "run/a.rep"), or ".rep" appended where the
// component has none ("run/a", ".hidden", "dir.d/a"). A series that already
// ends in ".rep" gets ".rep" appended ("a.rep" gives "a.rep.rep"), so the
// report never takes the series file's own name. With a reports folder, the
// report is that folder plus the last component so named ("out" and
// "run/a.dat" give "out/a.rep"). `path` is overwritten, its storage reused.
void make_report_path(std::string_view series, std::string_view reports_directory, std::string& path);

}  // namespace kav::batch
