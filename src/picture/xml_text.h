// SPDX-License-Identifier: MIT
// Text placed inside an XML document.
#pragma once

#include <string>
#include <string_view>

namespace kav::picture {

// The text as XML character data, safe in element content and in quoted
// attribute values: & < > " ' become references, and what XML cannot hold at
// all (control characters, bytes that are not UTF-8) becomes U+FFFD.
std::string xml_escaped(std::string_view text);

// The bytes of the first character of non-empty `text` as xml_escaped reads
// it: a well-formed UTF-8 sequence, or one byte (ASCII, or a byte that
// becomes U+FFFD). Text cut at such lengths escapes to the same pieces.
std::size_t character_length(std::string_view text);

}  // namespace kav::picture
