// SPDX-License-Identifier: MIT
// In-memory byte streams: the library renders text that it hands back as a
// string (a report, a failure block) into a MemoryOutput, and the tests and
// fuzzers feed runs from bytes and catch what they write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/byte_stream.h"

namespace kav {

class MemoryInput final : public ByteInput {
 public:
  explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
  int read_byte() override {
    if (position_ == bytes_.size()) return END;
    return static_cast<unsigned char>(bytes_[position_++]);
  }
  std::string_view buffered_bytes() override { return bytes_.substr(position_); }
  void take_buffered(std::size_t count) override { position_ += count; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

class MemoryOutput final : public ByteOutput {
 public:
  void write(const char* bytes, std::size_t count) override { text_.append(bytes, count); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace kav
