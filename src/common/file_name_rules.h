// SPDX-License-Identifier: MIT
// What a file name may be, for every program that takes one from the user or
// tells the user what kav will make of one:
//   devices     CON and USER are the console, ERR standard error; LINE, LPT1
//               and PRN have no device on this host. The part of a name
//               before its last point (or before a final colon) is compared
//               without regard to case: "con.dat" and "Prn:" are devices.
//   characters  controls (0-31), DEL (127), bytes 253 to 255, the blank and
//               " * + , ; = ? are refused ("File name" 1027).
//   length      at most 64 characters: a longer name is refused, never cut
//               into the name of another file, by a "File name" failure that
//               shows its first 64 characters and "...".
#pragma once

#include <cstddef>
#include <string_view>

#include "common/capacity.h"
#include "common/run_failure.h"

namespace kav {

enum class FileTarget {
  path,            // a file of the file system
  console,         // CON or USER
  standard_error,  // ERR
  missing_device,  // LINE, LPT1, PRN: no such device on this host
};

struct DeviceName {
  std::string_view name;
  FileTarget target;
};

// Every device name, in the order the manual lists them.
inline constexpr DeviceName DEVICE_NAMES[] = {
    {"CON", FileTarget::console},         {"USER", FileTarget::console},
    {"ERR", FileTarget::standard_error},  {"LINE", FileTarget::missing_device},
    {"LPT1", FileTarget::missing_device}, {"PRN", FileTarget::missing_device},
};

// The printable characters besides the blank that no file name may hold.
inline constexpr std::string_view REFUSED_SIGNS = "\"*+,;=?";

// What follows the shown beginning of a name refused for its length.
inline constexpr std::string_view NAME_CUT_MARK = "...";

// A character that no file name may hold.
bool is_refused_character(unsigned char c);

// The device a name stands for, or FileTarget::path.
FileTarget device_of(std::string_view name);

// Whether a name is too long to be used whole.
inline bool is_too_long_name(std::string_view name) {
  return name.size() > static_cast<std::size_t>(FILE_NAME_LENGTH);
}

// The "File name" failure of a name too long to be used: it shows the first
// FILE_NAME_LENGTH characters, marked as cut.
RunFailure long_name_failure(std::string_view name);
[[noreturn]] void refuse_long_name(std::string_view name);

}  // namespace kav
