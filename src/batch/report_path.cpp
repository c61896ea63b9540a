// SPDX-License-Identifier: MIT
#include "batch/report_path.h"

namespace kav::batch {

void make_report_path(std::string_view series, std::string_view reports_directory, std::string& path) {
  constexpr std::string_view REPORT_EXTENSION = ".rep";
  const std::size_t slash = series.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = series.rfind('.');
  // The dot must lie after the component's first character: in "dir.d/a" it is at 3 and base at 6,
  // in ".hidden" both are 0, so neither has an extension.
  const bool has_extension = dot != std::string_view::npos && dot > base;
  const std::size_t stem_end = has_extension && series.substr(dot) != REPORT_EXTENSION ? dot : series.size();
  path.clear();
  if (reports_directory.empty()) {
    path.append(series.substr(0, stem_end));
  } else {
    path.append(reports_directory);
    if (path.back() != '/') path.push_back('/');
    path.append(series.substr(base, stem_end - base));
  }
  path.append(REPORT_EXTENSION);
}

}  // namespace kav::batch
