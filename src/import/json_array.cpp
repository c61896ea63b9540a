// SPDX-License-Identifier: MIT
#include "import/json_array.h"

namespace kav::import {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || is_line_end(c);
}

std::size_t after_mark(std::string_view text) {
  return text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK ? BYTE_ORDER_MARK.size() : 0;
}

// Walks the text keeping the line and column of each byte (from 1; LF, CR
// LF and a lone CR end a line, as for any table).
class Cursor {
 public:
  Cursor(std::string_view text, std::size_t at) : text_(text), at_(at), line_start_(at) {}
  bool done() const { return at_ >= text_.size(); }
  char peek() const { return done() ? '\0' : text_[at_]; }
  std::size_t at() const { return at_; }
  int line() const { return line_; }
  int column() const { return static_cast<int>(at_ - line_start_) + 1; }
  void next() {
    const char c = text_[at_++];
    if (c == '\n' || (c == '\r' && peek() != '\n')) {
      ++line_;
      line_start_ = at_;
    }
  }
  void spaces() {
    while (!done() && is_space(peek())) next();
  }

 private:
  std::string_view text_;
  std::size_t at_;
  std::size_t line_start_;
  int line_ = 1;
};

}  // namespace

bool JsonArray::opens(std::string_view text) {
  Cursor cursor(text, after_mark(text));
  cursor.spaces();
  if (cursor.peek() != '[') return false;
  cursor.next();
  cursor.spaces();
  return cursor.peek() == '{' || cursor.peek() == '[' || cursor.peek() == ']';
}

std::optional<JsonArray::Problem> JsonArray::split(std::string_view text, std::string& lines) {
  text_ = text;
  starts_.clear();
  lines.clear();
  const std::size_t start = after_mark(text);
  lines.append(text.substr(0, start));
  Cursor cursor(text, start);
  const auto problem = [&cursor](std::string_view message) {
    return Problem{cursor.line(), cursor.column(),
                   "not a JSON array of objects here: " + std::string(message)};
  };
  cursor.spaces();
  cursor.next();  // the [
  cursor.spaces();
  if (cursor.peek() == ']') return problem("an object was expected, the array is empty");
  for (;;) {
    if (cursor.peek() == '[') {
      return problem(
          "an object { was expected, not an array (rows as arrays are not read: write objects or CSV)");
    }
    if (cursor.peek() != '{') return problem("an object { was expected");
    if (static_cast<std::int32_t>(starts_.size()) == OBJECT_CAPACITY) {
      return problem("more than " + std::to_string(OBJECT_CAPACITY) + " objects; export fewer");
    }
    starts_.push_back(Start{static_cast<std::uint32_t>(cursor.at()), cursor.line(), cursor.column()});
    const Start object = starts_.back();
    // To the } that closes the object, past strings and nested values.
    long depth = 0;
    bool in_string = false;
    do {
      if (cursor.done()) {
        return Problem{object.line, object.column,
                       "not a JSON array of objects here: the object is not closed"};
      }
      const char c = cursor.peek();
      if (in_string) {
        if (is_line_end(c)) return problem("a line end inside a string");
        if (c == '\\') {
          lines += c;
          cursor.next();
          if (cursor.done() || is_line_end(cursor.peek())) continue;
        } else if (c == '"') {
          in_string = false;
        }
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        --depth;
      }
      lines += is_line_end(c) ? ' ' : cursor.peek();
      cursor.next();
    } while (depth > 0 || in_string);
    lines += '\n';
    cursor.spaces();
    if (cursor.peek() == ',') {
      cursor.next();
      cursor.spaces();
      continue;
    }
    if (cursor.peek() != ']') return problem("a comma or ] after the object");
    cursor.next();
    cursor.spaces();
    if (!cursor.done()) return problem("nothing after the array");
    return std::nullopt;
  }
}

JsonArray::Place JsonArray::position(int line, int column) const {
  if (line < 1 || static_cast<std::size_t>(line) > starts_.size()) return Place{line, column};
  const Start start = starts_[static_cast<std::size_t>(line - 1)];
  // Bytes of the object keep their places; line ends inside it count.
  Cursor cursor(text_, start.offset);
  for (int i = 1; i < column && !cursor.done(); ++i) cursor.next();
  if (cursor.line() == 1) return Place{start.line, start.column + cursor.column() - 1};
  return Place{start.line + cursor.line() - 1, cursor.column()};
}

}  // namespace kav::import
