// SPDX-License-Identifier: MIT
#include "import/gzip_input.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace kav::import {

namespace {

constexpr int GZIP_ONLY_WINDOW = 16 + MAX_WBITS;  // inflateInit2's form for gzip members alone

// A z_stream that ends itself.
class Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&stream_, GZIP_ONLY_WINDOW) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

bool is_gzip(std::string_view bytes) {
  return bytes.size() >= 3 && bytes[0] == '\x1F' && bytes[1] == '\x8B' && bytes[2] == '\x08';
}

GzipResult inflate_gzip(std::string_view compressed, std::size_t capacity, std::string& text) {
  text.clear();
  GzipResult result;
  Inflater inflater;
  if (!inflater.ok()) {
    result.status = GzipResult::Status::corrupt;
    result.detail = "zlib could not start";
    return result;
  }
  z_stream& stream = inflater.stream();
  // zlib counts in unsigned int: the input is handed over in pieces that fit.
  std::size_t consumed = 0;
  const auto feed = [&] {
    const std::size_t piece = std::min<std::size_t>(compressed.size() - consumed, UINT_MAX);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + consumed));
    stream.avail_in = static_cast<uInt>(piece);
  };
  feed();
  char chunk[65536];
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    const uInt offered = stream.avail_in;
    const int status = inflate(&stream, Z_NO_FLUSH);
    consumed += offered - stream.avail_in;
    const std::size_t produced = sizeof chunk - stream.avail_out;
    if (text.size() + produced > capacity) {
      result.status = GzipResult::Status::too_large;
      return result;
    }
    text.append(chunk, produced);
    if (status == Z_STREAM_END) {
      // The next member, if another follows; zero padding ends the file.
      const std::string_view rest = compressed.substr(consumed);
      if (rest.find_first_not_of('\0') == std::string_view::npos) return result;
      if (!is_gzip(rest)) {
        result.status = GzipResult::Status::trailing_bytes;
        result.at = consumed;
        return result;
      }
      inflateReset(&stream);
      feed();
      continue;
    }
    if (status == Z_OK) {
      if (stream.avail_in == 0 && consumed < compressed.size()) feed();
      if (stream.avail_in == 0 && produced == 0) {
        result.status = GzipResult::Status::truncated;
        return result;
      }
      continue;
    }
    if (status == Z_BUF_ERROR) {  // no progress possible: the input ended inside a member
      result.status = GzipResult::Status::truncated;
      return result;
    }
    result.status = GzipResult::Status::corrupt;
    result.at = consumed;
    result.detail = stream.msg != nullptr ? stream.msg : "not deflate data";
    return result;
  }
}

}  // namespace kav::import
