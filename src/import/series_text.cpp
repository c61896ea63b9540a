// SPDX-License-Identifier: MIT
#include "import/series_text.h"

namespace kav::import {

void write_series_text(ByteOutput& output, const ImportedSeries& series) {
  for (std::int32_t i = 0; i < series.count; ++i) {
    const std::string_view t = series.t[i].text();
    const std::string_view x = series.x[i].text();
    output.write(t.data(), t.size());
    output.write(" ", 1);
    output.write(x.data(), x.size());
    output.write("\r\n", 2);
  }
}

}  // namespace kav::import
