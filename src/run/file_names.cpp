// SPDX-License-Identifier: MIT
#include "run/file_names.h"

#include <cstdio>

#include "common/run_failure.h"
#include "run/console_reply.h"

namespace kav {
namespace {

constexpr std::string_view NAME_MISSING_MESSAGE = "File name missing or blank - Please enter name";

std::string_view cut_trailing_blanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

bool is_name_separator(char c) {
  return c == ' ' || c == ',';
}

// Asks on the console until a line yields a name.
std::string_view ask_for_name(int file_number, NameDialog& dialog) {
  char prompt[16];
  std::snprintf(prompt, sizeof prompt, "UNIT %d? ", file_number);
  for (;;) {
    dialog.console.write_message_line(NAME_MISSING_MESSAGE);
    dialog.console.write_direct_prompt(prompt);
    dialog.console.before_reply();
    // One character more than the buffer holds tells whether a name runs
    // on past its end.
    char line[NAME_BUFFER_LENGTH + 1];
    const std::size_t length = read_console_line(dialog.input, line, sizeof line);
    dialog.console.after_reply();
    dialog.buffer.fill(line, length);
    const std::string_view name = dialog.buffer.next_name();
    if (!name.empty()) return name;
  }
}

}  // namespace

void NameBuffer::take_command_line() {
  if (command_line_taken_) return;
  command_line_taken_ = true;
  // A command line longer than the buffer is ignored.
  if (command_line_.size() <= NAME_BUFFER_LENGTH) fill(command_line_.data(), command_line_.size());
}

void NameBuffer::fill(const char* text, std::size_t length) {
  length_ = length < NAME_BUFFER_LENGTH ? length : NAME_BUFFER_LENGTH;
  for (std::size_t i = 0; i < length_; ++i) text_[i] = text[i];
  position_ = 0;
  // A line longer than the buffer may cut its last name: that name is
  // refused rather than used as another name.
  last_name_cut_ = length > NAME_BUFFER_LENGTH && !is_name_separator(text[NAME_BUFFER_LENGTH - 1]) &&
                   !is_name_separator(text[NAME_BUFFER_LENGTH]);
}

std::string_view NameBuffer::next_name() {
  while (position_ < length_ && text_[position_] == ' ') ++position_;
  if (position_ < length_ && text_[position_] == ',') {
    // A comma before any character of a name: no name, and the rest of the
    // buffer is discarded.
    position_ = length_ = 0;
    return {};
  }
  const std::size_t start = position_;
  while (position_ < length_ && text_[position_] != ' ' && text_[position_] != ',') ++position_;
  const std::string_view name(text_ + start, position_ - start);
  name_cut_ = last_name_cut_ && position_ == length_ && !name.empty();
  if (position_ < length_ && text_[position_] == ',') ++position_;
  return name;
}

ResolvedName resolve_file_name(std::string_view reply, int file_number, NameDialog& dialog) {
  std::string_view name = cut_trailing_blanks(reply);
  if (name.empty()) {
    dialog.buffer.take_command_line();
    name = dialog.buffer.next_name();
    if (name.empty()) name = ask_for_name(file_number, dialog);
    if (dialog.buffer.name_cut()) refuse_long_name(name);
  }
  // A name is never cut into another name: one too long to be kept whole is
  // refused.
  if (is_too_long_name(name)) refuse_long_name(name);

  ResolvedName resolved;
  resolved.typed.assign(name);
  for (const char c : name) {
    if (is_refused_character(static_cast<unsigned char>(c))) {
      report_io_failure(CLASS_FILE_NAME, CODE_FILE_NAME, resolved.typed.view());
    }
  }
  resolved.target = device_of(name);

  // On this host "/" separates directories; a backslash, the separator that
  // names typed for other systems use, is taken as one too.
  char path[FileLabel::CAPACITY];
  std::size_t length = 0;
  for (const char c : resolved.typed.view()) path[length++] = c == '\\' ? '/' : c;
  resolved.path.assign({path, length});
  return resolved;
}

}  // namespace kav
