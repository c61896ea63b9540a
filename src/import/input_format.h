// SPDX-License-Identifier: MIT
// What a file is when it is not a text table: archives, workbooks,
// documents, images, compressed files and the binary formats of scientific
// data, each known by the bytes it starts with (its "magic"). A table is
// refused naming what the file is and how to get a table out of it.
//
// Magic that is short or made of letters is confirmed by the bytes a text
// never holds (NUL and other control bytes) or by a second mark, so that a
// table whose first cell happens to read "BM" or "PAR1" is still read.
//
// Example: a file starting "PK\x03\x04" whose entries include
// xl/workbook.xml is "an xlsx workbook (zipped XML), not a text table: save
// it as CSV (in the spreadsheet: Save As, CSV) and read that".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kav::import {

struct KnownFormat {
  std::string_view name;    // "an xlsx workbook (zipped XML)"
  std::string_view advice;  // "save it as CSV (in the spreadsheet: Save As, CSV) and read that"
};

// The format the bytes are in, when it is one of the known ones that are no
// text table; nullopt for anything else (text, or bytes of no known kind).
std::optional<KnownFormat> known_binary_format(std::string_view bytes);

// Whether NUL bytes stand at every other byte of the start, as in UTF-16
// text written without a byte-order mark ("t\0,\0x\0"): of the first 4096
// bytes, at least 3 in 4 pairs have a NUL on the same side and none on the
// other.
bool nul_bytes_alternate(std::string_view bytes);

}  // namespace kav::import
