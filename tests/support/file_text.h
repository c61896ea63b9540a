// SPDX-License-Identifier: MIT
// Whole files as text for the tests: what a file holds, byte for byte, and a
// file written with exactly the given bytes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace kav::support {

inline std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace kav::support
