// SPDX-License-Identifier: MIT
// Divides the series text into value fields, one field for each item of the
// read statement.
//
// Fields are separated by blanks (a blank, a tab or a line end), by one comma,
// or by one comma with blanks on either side; a slash ends the list. An empty
// field between two commas is a null, and so is the first field when the data
// starts with a comma. "r*c" gives the field c to r consecutive items and "r*"
// followed by a separator gives r nulls; the repeat count r is a positive
// integer, in base 10 or written as b#digits (b from 2 to 36, "#" alone is
// base 16). "(5)" is the field 5: inside parentheses blanks are skipped and a
// comma belongs to the field. A field opened by an apostrophe is a quoted text
// up to the next lone apostrophe ('' stands for one apostrophe).
//
// Example: the text ",1.5 2*-3 (4), 16#A*/" gives the items
// null, "1.5", "-3", "-3", "4", then ten nulls from the repeat count 16#A,
// and LIST_END for every item after that.
//
// Faults, raised as the character that causes them is read, name the file:
// - a field of more than VALUE_FIELD_CAPACITY characters: "Data format";
// - an asterisk inside parentheses: "List directed" 1281;
// - a second asterisk while a repeat count is running ("2*3*4"): 1282;
// - a repeat count that is not a positive integer constant, or exceeds the
//   16-bit repeat counter: 1283.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/capacity.h"
#include "series/series_text_source.h"

namespace kav {

class ValueFieldScanner {
 public:
  enum class Field {
    number_text,  // text() holds the field
    quoted_text,  // text() holds a quoted text
    null,         // an empty field: the item keeps its value
    list_end,     // a slash has ended the list: this item and all later ones keep their values
    end_of_data,  // the data ended while the field was sought
  };

  // Largest repeat count: the repeat counter holds count - 1 in 16 bits.
  static constexpr std::int32_t MAX_REPEAT_COUNT = 65536;

  ValueFieldScanner(SeriesTextSource& source, std::string_view file_label)
      : source_(source), file_label_(file_label) {}

  // The field for the next item. A running repeat count serves the current
  // field again without reading.
  Field scan_value_field();

  // The next item's field in one pass, when it is a number (see
  // convert_plain_number) behind blanks, line ends and commas, perhaps behind
  // a repeat count "r*" (r in any base) or in parentheses, followed by a
  // blank, a comma, a line end or (in parentheses) ")"; or a null between
  // two commas; or the next item of a repeat count that this call started.
  // The field may run across the input's buffers. Sets value to the number
  // (a null leaves it alone) and returns true, having read exactly what
  // scan_value_field would have read and left the same state behind.
  // Otherwise returns false, and scan_value_field, called next, continues
  // the field from where this call stopped (blanks and characters taken by
  // then are the ones it would have taken). text() does not show a field
  // taken so unless a repeat count came with it.
  bool scan_plain_number(float& value);

  // The text of the current field (number_text or quoted_text).
  std::string_view text() const { return {text_, static_cast<std::size_t>(length_)}; }

 private:
  enum class Separator { comma, blank, slash };

  void add_character(int c);
  // The field read so far as a repeat count: sets the repeat counter.
  void start_repeat();
  Field scan_quoted_text();
  // Takes the blanks and line ends that follow at once, where the input
  // holds them in memory: the character path in a state that passes them
  // over.
  void pass_blanks();
  // The rest of the field for scan_plain_number, from the first byte that
  // the input holds in memory, across its buffers.
  bool scan_field_in_pieces(float& value);
  // The field is a number: it stands for this item (and the repeated ones).
  void accept_number(Separator separator, float number);
  // The field is complete: a null when it is empty, unless a repeat count
  // or a quote made it.
  Field complete_field(Separator separator);
  [[noreturn]] void fault(int failure_class, int code) const;

  SeriesTextSource& source_;
  std::string_view file_label_;
  Separator last_separator_ = Separator::comma;  // a comma first, so that a leading comma makes a null
  std::uint16_t repeat_counter_ = 0;             // further items that reuse the current field
  Field current_ = Field::null;                  // what the current field is, for repeats
  bool repeat_given_ = false;                    // the field being scanned follows "r*"
  bool in_parentheses_ = false;                  // the field being scanned follows "("
  // scan_plain_number stopped inside a field (or before it):
  // scan_value_field goes on from there instead of starting a field.
  bool resuming_ = false;
  // The repeat counter serves a number that scan_plain_number read, whose
  // value is repeated_value_.
  bool repeated_value_known_ = false;
  float repeated_value_ = 0.0f;
  char text_[VALUE_FIELD_CAPACITY] = {};
  int length_ = 0;  // 0 <= length_ <= VALUE_FIELD_CAPACITY
};

}  // namespace kav
