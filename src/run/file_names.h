// SPDX-License-Identifier: MIT
// From a file-name reply to the file that is opened or created.
//
// Trailing blanks are cut (leading blanks are kept, and then refused). A
// blank reply takes the next name from the name buffer, which the command
// line fills once per run ("kav a.dat b.rep" answers two blank replies) and
// the "UNIT n? " prompt fills later. A name that breaks the rules of
// common/file_name_rules.h (a refused character, more than 64 characters)
// ends the run with the "File name" failure; a device name stands for its
// device. Any other name is a path, "\" and "/" both separating directories.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/byte_stream.h"
#include "common/capacity.h"
#include "common/file_label.h"
#include "common/file_name_rules.h"
#include "engine/engine.h"

namespace kav {

// File numbers shown in the "UNIT n? " prompt.
inline constexpr int SERIES_FILE_NUMBER = 4;
inline constexpr int REPORT_FILE_NUMBER = 30;

// The names not yet used by blank replies, with a read position.
class NameBuffer {
 public:
  explicit NameBuffer(std::string_view command_line) : command_line_(command_line) {}

  // The next name, or an empty view when the buffer yields none.
  std::string_view next_name();
  // Whether the name last taken was cut by the end of a line longer than the
  // buffer.
  bool name_cut() const { return name_cut_; }
  // Fills the buffer from the command line, the first time only.
  void take_command_line();
  // Fills the buffer from a console line of `length` characters, of which
  // `text` holds the first NAME_BUFFER_LENGTH + 1 (or all).
  void fill(const char* text, std::size_t length);

 private:
  std::string_view command_line_;
  bool command_line_taken_ = false;
  char text_[NAME_BUFFER_LENGTH] = {};
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool last_name_cut_ = false;
  bool name_cut_ = false;
};

struct ResolvedName {
  FileTarget target = FileTarget::path;
  FileLabel typed;  // the name as typed, for failure blocks
  FileLabel path;   // the name handed to the file system
};

// The console side of the dialog that a blank reply may need.
struct NameDialog {
  ConsoleOutput& console;
  ByteInput& input;
  NameBuffer& buffer;
};

ResolvedName resolve_file_name(std::string_view reply, int file_number, NameDialog& dialog);

}  // namespace kav
