// SPDX-License-Identifier: MIT
// The name of a file as the user typed it (trailing blanks cut), kept for the
// failure blocks that name the file, or as it is handed to the file system
// (terminated by '\0' for the system calls).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/capacity.h"

namespace kav {

class FileLabel {
 public:
  static constexpr std::size_t CAPACITY = FILE_LABEL_CAPACITY;

  FileLabel() = default;
  explicit FileLabel(std::string_view name) { assign(name); }

  void assign(std::string_view name) {
    length_ = name.size() < CAPACITY ? name.size() : CAPACITY;
    if (length_ > 0) std::memcpy(text_, name.data(), length_);
    text_[length_] = '\0';
  }
  std::string_view view() const { return {text_, length_}; }
  const char* c_str() const { return text_; }

 private:
  char text_[CAPACITY + 1] = {};
  std::size_t length_ = 0;
};

}  // namespace kav
