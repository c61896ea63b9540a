// SPDX-License-Identifier: MIT
// A gzip-compressed table, decompressed whole: every member of the file in
// turn (as gzip -d and zcat read a concatenation of gzip files), each
// checked against its CRC-32 and length. Zero bytes after the last member
// (padding, as tape and some archivers leave) are ignored; other bytes after
// it are refused, as is a file cut short or damaged. The text never grows
// past `capacity`: a file that decompresses to more is refused as soon as it
// does, so a small file that would decompress to gigabytes (a "gzip bomb")
// costs at most `capacity` bytes of memory and the time to inflate them.
//
// Example: the bytes of `printf 't,x\n1,2\n' | gzip` inflate to "t,x\n1,2\n".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kav::import {

// Whether the bytes start as a gzip file does (1F 8B, method 8: deflate).
bool is_gzip(std::string_view bytes);

struct GzipResult {
  enum class Status { inflated, too_large, truncated, corrupt, trailing_bytes };
  Status status = Status::inflated;
  std::size_t at = 0;  // corrupt, trailing_bytes: the byte offset (from 0) in the file
  std::string detail;  // corrupt: what zlib found, "incorrect data check" ...
};

// Inflates `compressed` into `text` (replacing what it held).
GzipResult inflate_gzip(std::string_view compressed, std::size_t capacity, std::string& text);

}  // namespace kav::import
