// SPDX-License-Identifier: MIT
#include "series/read_series_file.h"

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "series/open_series_file.h"
#include "series/read_series.h"

namespace kav {

std::int32_t read_series_file(const char* path, PointArray& series_t, PointArray& series_x,
                              FileIdentity& identity) {
  const Descriptor file = open_series_file(path, path, identity);
  unsigned char buffer[SERIES_READ_BUFFER_SIZE];
  FdInput input(file.get(), path, buffer);
  return read_series(input, LineEnding::crlf, path, series_t, series_x);
}

}  // namespace kav
