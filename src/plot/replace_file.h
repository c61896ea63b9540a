// Writing a file so that it appears whole or not at all.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/byte_stream.h"

namespace kav::plot {

// Writes the content into a new temporary file beside `path` (named
// path.tmpXXXXXX), then renames it onto `path`, replacing any file of that
// name. A failure anywhere (the directory is missing or refused, the disk is
// full, `write_content` itself fails) ends with the RunFailure naming
// `label`, after the temporary file has been removed: `path` is then as it
// was before. The new file gets the usual permissions (0666 less the umask).
void replace_file(const std::string& path, std::string_view label,
                  const std::function<void(ByteOutput&)>& write_content);

}  // namespace kav::plot
