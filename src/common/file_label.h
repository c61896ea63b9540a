// The name of a file as the user typed it (trailing blanks cut), kept for the
// failure blocks that name the file.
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
  }
  std::string_view view() const { return {text_, length_}; }

 private:
  char text_[CAPACITY] = {};
  std::size_t length_ = 0;
};

}  // namespace kav
