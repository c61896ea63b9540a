// Temporary files that must not outlive an interrupted process. While a file
// is being written under a temporary name, SIGINT, SIGTERM or SIGHUP removes
// it before the signal ends the process as it would have done anyway. The
// handler is installed for a signal only where the process leaves it at its
// default action: a signal the process ignores stays ignored, and one it
// handles itself stays its own.
#pragma once

#include <csignal>

namespace kav {

// How many temporary files at once can be remembered: a program that writes
// more at once (on more threads) holds the surplus writers back.
inline constexpr int TEMPORARY_FILE_RECORDS = 16;

// Blocks SIGINT, SIGTERM and SIGHUP for its lifetime, so that a step and its
// record here (creating the file and registering it, renaming it and
// forgetting it) happen together for the handler.
class InterruptionsHeld {
 public:
  InterruptionsHeld();
  ~InterruptionsHeld();
  InterruptionsHeld(const InterruptionsHeld&) = delete;
  InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

 private:
  sigset_t previous_;
  bool restore_ = true;
};

// Records a temporary file for removal on interruption; returns the record,
// or -1 when every record is in use (the file is then removed only by the
// failures that unwind normally). Call with interruptions held.
int remember_temporary_file(const char* path);
// The file has been renamed or removed: nothing to remove any more.
void forget_temporary_file(int record);

// Removes every temporary file still remembered: for a program that takes
// the interruptions on a thread of its own and ends the process itself.
void remove_remembered_temporary_files();

}  // namespace kav
