/*
 * Reads one line as a JSON object by recursive descent, with no tree built for what lies inside
 * nested values. JsonLine::parse empties the result and hands it to a JsonParser, whose object()
 * appends a member once its value has been read. One position, at_, is shared by the parsing
 * methods and moves forward over the line; when a method fails it stays near the offending byte,
 * so that fail can turn it into a column. A false return is passed straight up, which keeps the
 * first problem found.
 */
#include "import/json_line.h"

namespace kav::import {

namespace {

// value and nested call each other, so this bounds the recursion, and with it the stack a line can
// use.
constexpr int MAX_DEPTH = 64;

class JsonParser {
 public:
  JsonParser(std::string_view line, JsonLine& result) : line_(line), result_(result) {}

  bool object() {
    blanks();
    if (!take('{')) return fail("a JSON object starts with {");
    blanks();
    if (take('}')) return end();
    for (;;) {
      blanks();
      JsonMember member;
      if (peek() != '"') return fail("a key in double quotes");
      if (!string(member.key)) return false;
      blanks();
      if (!take(':')) return fail("a colon after the key");
      blanks();
      member.column = static_cast<int>(at_) + 1;
      // Depth 0 is a value directly in the object. nested passes depth + 1 on, so 64 arrays or
      // objects may lie inside one another below the outer object, and the next one is refused.
      if (!value(member, 0)) return false;
      result_.members.push_back(std::move(member));
      blanks();
      // After a comma the loop requires another key, so {"t": 1,} is refused at the closing brace.
      if (take(',')) continue;
      if (take('}')) return end();
      return fail("a comma or } after the value");
    }
  }

 private:
  char peek() const { return at_ < line_.size() ? line_[at_] : '\0'; }
  bool take(char c) {
    // peek gives '\0' at the end of the line as well as for a real zero byte; the test of at_
    // tells the two apart.
    if (peek() != c || at_ >= line_.size()) return false;
    ++at_;
    return true;
  }
  void blanks() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
  }
  bool fail(std::string_view expected) {
    // Columns are 1-based bytes, so a failure at the end of the line points one past its last
    // byte.
    result_.problem_column = static_cast<int>(at_) + 1;
    result_.problem = "not JSON here: " + std::string(expected) + " was expected";
    return false;
  }
  bool end() {
    blanks();
    if (at_ != line_.size()) return fail("nothing after the object");
    return true;
  }

  // Takes codes up to 0xFFFF, the most that four hexadecimal digits give, so three bytes are the
  // longest form. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  static void append_utf8(std::string& text, unsigned code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A string at a double quote; its decoded text goes to text.
  bool string(std::string& text) {
    // Steps over the opening quote, which the caller has already seen. Text is appended, not
    // replaced, so callers pass an empty string.
    ++at_;
    for (;;) {
      if (at_ >= line_.size()) return fail("a closing double quote");
      const char c = line_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= line_.size()) return fail("an escape after the backslash");
      const char escaped = line_[at_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          text += escaped;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = peek();
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return fail("four hexadecimal digits after \\u");
            code = code * 16 + static_cast<unsigned>(digit);
            ++at_;
          }
          append_utf8(text, code);
          break;
        }
        default:
          // Steps back so that the reported column is that of the unknown escape letter, not of
          // the byte after it.
          --at_;
          return fail("an escape such as \\\" or \\n");
      }
    }
  }

  // Compares only the length of the word. In "truex" the word passes, and the caller then refuses
  // the x because it wants a comma or a closing bracket.
  bool word(std::string_view expected) {
    if (line_.substr(at_, expected.size()) != expected) return fail("a value");
    at_ += expected.size();
    return true;
  }

  // Chooses the kind by the first byte and leaves at_ just after the value. Whatever matches no
  // other kind is taken as a number.
  bool value(JsonMember& member, int depth) {
    const char c = peek();
    if (c == '"') {
      member.kind = JsonMember::Kind::string;
      return string(member.value);
    }
    if (c == '{' || c == '[') {
      if (depth == MAX_DEPTH) return fail("less nesting");
      member.kind = JsonMember::Kind::nested;
      return nested(depth);
    }
    if (c == 't' || c == 'f') {
      member.kind = JsonMember::Kind::boolean;
      member.value = c == 't' ? "true" : "false";
      return word(member.value);
    }
    if (c == 'n') {
      member.kind = JsonMember::Kind::null;
      return word("null");
    }
    // A number: everything up to the next separator, checked later as a
    // number of a table.
    const std::size_t start = at_;
    while (at_ < line_.size() && line_[at_] != ',' && line_[at_] != '}' && line_[at_] != ']' &&
           line_[at_] != ' ' && line_[at_] != '\t') {
      ++at_;
    }
    // Nothing was taken: a separator or the end of the line stands where the value should be, as
    // in {"t": ,} or [1,].
    if (at_ == start) return fail("a value");
    member.kind = JsonMember::Kind::number;
    member.value = line_.substr(start, at_ - start);
    return true;
  }

  // An array or an object, passed over.
  bool nested(int depth) {
    const char close = peek() == '{' ? '}' : ']';
    const bool is_object = close == '}';
    ++at_;
    blanks();
    if (take(close)) return true;
    for (;;) {
      blanks();
      JsonMember inner;
      if (is_object) {
        if (peek() != '"') return fail("a key in double quotes");
        if (!string(inner.key)) return false;
        blanks();
        if (!take(':')) return fail("a colon after the key");
        blanks();
      }
      if (!value(inner, depth + 1)) return false;
      blanks();
      if (take(',')) continue;
      if (take(close)) return true;
      return fail(is_object ? "a comma or }" : "a comma or ]");
    }
  }

  std::string_view line_;
  JsonLine& result_;
  std::size_t at_ = 0;
};

}  // namespace

bool JsonLine::parse(std::string_view line) {
  // Clearing first lets one JsonLine serve for many lines. After a failed parse, members still
  // holds those read before the problem.
  members.clear();
  problem.clear();
  problem_column = 0;
  JsonParser parser(line, *this);
  return parser.object();
}

// With a repeated key the first member written wins. The pointer leads into members and is invalid
// after the next parse.
const JsonMember* JsonLine::find(std::string_view key) const {
  for (const JsonMember& member : members) {
    if (member.key == key) return &member;
  }
  return nullptr;
}

}  // namespace kav::import
