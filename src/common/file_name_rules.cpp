// SPDX-License-Identifier: MIT
#include "common/file_name_rules.h"

namespace kav {
namespace {

// Only a is folded to capitals, so b must already be in them, as DEVICE_NAMES is.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

bool is_refused_character(unsigned char c) {
  if (c <= 31 || c == 127 || c >= 253 || c == ' ') return true;
  return REFUSED_SIGNS.find(static_cast<char>(c)) != std::string_view::npos;
}

FileTarget device_of(std::string_view name) {
  std::string_view base = name;
  // A final colon rules out the cut at a point: "con.x:" leaves "con.x", a path.
  if (!base.empty() && base.back() == ':') {
    base.remove_suffix(1);
  } else if (const std::size_t point = base.rfind('.'); point != std::string_view::npos) {
    base = base.substr(0, point);
  }
  for (const DeviceName& device : DEVICE_NAMES) {
    if (equals_ignoring_case(base, device.name)) return device.target;
  }
  return FileTarget::path;
}

RunFailure long_name_failure(std::string_view name) {
  return RunFailure::name_cut(CLASS_FILE_NAME, CODE_FILE_NAME, name.substr(0, FILE_NAME_LENGTH));
}

void refuse_long_name(std::string_view name) {
  throw long_name_failure(name);
}

}  // namespace kav
