// SPDX-License-Identifier: MIT
// Temporary files that must not outlive their process. While a file is being
// written under a temporary name, every signal whose default action ends the
// process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSTKFLT
// and the real-time signals) removes it before the signal ends the process as
// it would have done anyway. (The signals of a fault in the program itself,
// such as SIGSEGV, are left to their default: they mean a bug, not a request.) The handler is installed for
// a signal only where the process leaves it at its default action: a signal
// the process ignores stays ignored, and one it handles itself stays its own.
//
// SIGKILL cannot be caught, and a machine can lose its power: the temporary
// names carry the writer's process id (".NAME.kav-tmp-PID-XXXXXX"), and the first
// file written into a folder removes the temporaries there that processes no
// longer running left behind, once they have not been written for an hour.
// (A process id names no process of another PID namespace, such as a
// container sharing the folder, or of another machine on a network
// filesystem: a writer there is "gone" by its id while it still writes, and
// keeps its file by its age.)
#pragma once

#include <sys/stat.h>

#include <csignal>
#include <cstddef>
#include <string_view>

namespace kav {

// How many temporary files at once can be remembered: a program that writes
// more at once (on more threads) holds the surplus writers back.
inline constexpr int TEMPORARY_FILE_RECORDS = 16;

// The longest name of a temporary file.
inline constexpr std::size_t TEMPORARY_NAME_CAPACITY = 256;

// The signals above that a process may be sent, as one set.
sigset_t terminating_signals();

// Blocks the signals above for its lifetime, so that a step and its record
// here (creating the file and registering it, renaming it and forgetting it)
// happen together for the handler.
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

// For a thread that holds the signals above for good (a program that takes
// them on a thread of its own): blocks them on the calling thread for the
// rest of its life, and every InterruptionsHeld on it then asks nothing of
// the kernel. The thread must never unblock them again.
void hold_interruptions_for_good();

// Records the temporary file `name` of the folder open as `folder_fd` for
// removal by a signal; returns the record, or -1 when every record is in use
// (the file is then removed only by the failures that unwind normally). Call
// with interruptions held; the folder stays open until the record is
// forgotten.
int remember_temporary_file(int folder_fd, const char* name);
// The file has been renamed or removed: nothing to remove any more.
void forget_temporary_file(int record);

// Removes every temporary file still remembered: for a program that takes
// the signals on a thread of its own and ends the process itself.
void remove_remembered_temporary_files();

// Writes the name of a new temporary file for `name` into `out` (at most
// TEMPORARY_NAME_CAPACITY bytes with its '\0'): a point, the name (its first
// 200 bytes), ".kav-tmp-", this process's id, "-" and six random letters or
// digits.
void make_temporary_name(std::string_view name, char* out);

// How long a temporary file must have gone unwritten before a sweep removes
// it: far longer than any writer holds one, short enough that a killed run's
// leftover goes the same day.
inline constexpr long STALE_TEMPORARY_AGE_SECONDS = 3600;

// Whether `entry` is the name of a temporary file exactly as made above, and
// if so the process id it carries.
bool is_temporary_name(std::string_view entry, long& pid);

// Removes, once per folder and process, the temporary files of the folder
// open as `folder_fd` that belong to the user running the program and carry
// the id of a process that no longer exists, and have not been written for
// STALE_TEMPORARY_AGE_SECONDS (by their modification time). After the first 64 folders,
// further folders are not scanned (so that a program writing into many
// folders reads each at most once).
void remove_stale_temporaries(int folder_fd, const struct stat& folder_info);

}  // namespace kav
