// SPDX-License-Identifier: MIT
// The console as a destination of records, prompts and messages.
//
// A console line is shown without its first character: the record's leading
// blank is consumed as line-spacing control. The CR LF that ends a line is
// not written at once but stays pending until the next console activity: the
// next line or prompt, a wait for a reply, or the end of the run. A prompt
// leaves the cursor on its line; the reply's own line end (typed by the user)
// then takes the place of a CR LF. So the bytes are, for the banner's first
// lines and the first prompt:
//   " " CR LF " *====...*" CR LF ... "Give Input Filename: "
// with no CR LF before the first line of the run.
#pragma once

#include <string_view>

#include "common/byte_stream.h"
#include "output/record_destination.h"

namespace kav {

class ConsoleOutput final : public RecordDestination {
 public:
  explicit ConsoleOutput(ByteOutput& output) : RecordDestination(line_), output_(output) {}
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // A completed record line; its first character is not shown.
  void write_line(char* line, int length) override;
  // A prompt record (a blank and the prompt text): no line end follows, the
  // cursor waits after it.
  void write_prompt(std::string_view record_text);
  // A line written directly, not as a record: shown whole, then CR LF.
  void write_message_line(std::string_view text);
  // Text written directly with no line end (the cursor stays after it).
  void write_direct_prompt(std::string_view text);
  // Just before the run waits for a reply.
  void before_reply();
  // The reply has been read: its own line end ended the console line.
  void after_reply();
  // Writes the CR LF that ends a pending or unfinished line, if any.
  void finish_line();
  // Writes CR LF whatever the state: the opening of a failure block, which
  // ends a pending line or else leaves an empty line.
  void open_block();
  // Raw bytes of a line already laid out (failure blocks, closing message).
  void write_raw(std::string_view bytes);

 private:
  ByteOutput& output_;
  bool line_end_pending_ = false;
  bool prompt_unfinished_ = false;
  char line_[LINE_ROOM];  // where each record line is built
};

}  // namespace kav
