// SPDX-License-Identifier: MIT
#include "import/series_text.h"

#include "common/capacity.h"
#include "common/run_failure.h"
#include "common/whole_file_output.h"
#include "engine/table_import.h"
#include "output/failure_block.h"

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

std::string write_series_file(const std::string& path, const FileIdentity& table,
                              const ImportedSeries& imported) {
  static char buffer[OUTPUT_BUFFER_SIZE];
  try {
    WholeFile series_file(buffer);
    series_file.open(path, path, table);
    WholeFileOutput output(series_file);
    write_series_text(output, imported);
    series_file.commit();
  } catch (const RunFailure& failure) {
    return std::string(failure_class_text(failure.failure_class())) + " error (Error Code " +
           std::to_string(failure.code()) + ")";
  }
  return "";
}

}  // namespace kav::import
