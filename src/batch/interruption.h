// Interrupting a batch (SIGINT, SIGTERM, SIGHUP). The signals are blocked in
// every thread and taken by one thread of their own, which waits until the
// reports being written are in place, lets no other begin, erases the progress
// line and then ends the process by the same signal. So an interrupted batch
// leaves every report either whole or as it was, and no temporary file.
#pragma once

namespace kav::batch {

// Call before any other thread starts: the threads inherit the blocked signals.
void take_interruptions_on_their_own_thread(bool erase_progress_line);

}  // namespace kav::batch
