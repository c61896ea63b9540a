// SPDX-License-Identifier: MIT
// Interrupting a batch: every signal whose default action ends the process
// (see common/temporary_files.h) and that the process was not started with
// ignored. The signals are blocked in every thread and taken by one thread of
// their own, which waits until the reports being written are in place, lets
// no other begin, writes the table rows of every series finished, erases the
// progress line and then ends the process by the same signal. So an
// interrupted batch leaves every report either whole or as it was, no
// temporary file, and no finished row unwritten.
#pragma once

namespace kav::batch {

// What the interruption calls before it ends the process: writes out the
// rows of the series finished. It must not return before they are written
// (or cannot be), and must keep the table from taking anything after them.
using FinishedRowsWriter = void (*)(void* context);

// Call before any other thread starts: the threads inherit the blocked
// signals. Throws std::system_error when the thread cannot be started.
void take_interruptions_on_their_own_thread(bool erase_progress_line);

// The end of a batch, with the exit status it has earned: returns it once the
// interruptions' thread has taken note, so that a signal taken before (whose
// interruption may still be waiting for a report or the table) ends the
// process by that signal, exit status 128 + n, whenever the batch finished.
// Without the thread it returns at once.
int end_of_batch(int status);

// Sets (or, with nullptr, clears) what an interruption calls to write the
// finished rows.
void on_interruption_write_rows(FinishedRowsWriter writer, void* context);

}  // namespace kav::batch
