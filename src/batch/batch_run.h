// SPDX-License-Identifier: MIT
// A batch: every series in the order given, analysed on one or more threads,
// its report written and its row put in the table, rows in input order.
#pragma once

#include <string>

#include "batch/batch_options.h"
#include "batch/name_reader.h"
#include "batch/progress_line.h"

namespace kav::batch {

// Where the table goes and what to say when it cannot be written.
struct TableSink {
  int fd;
  bool is_terminal;  // rows are then written as they come, one at a time
};

// Runs the batch with options.jobs threads (at least 1). Series are taken
// from `names` as the work proceeds and at most a window of them is held at
// once, so a list of any length runs in bounded memory. With reports,
// `names` must have stored every name (NameReader::store, within its
// limits): no report may replace a series, a list or the table, so all of
// them are known first (see batch_series.h). Two series whose
// report names (or whose report and series names) are the same never run at
// once: the one given later runs after the earlier one, as with one thread,
// so the table and the reports never depend on the number of threads.
// Returns the exit status: 0 when every series succeeded, 1 when any failed
// or the table or a list could not be read or written (with a message on
// standard error, except for a table whose reader has gone, as head does).
// A table that cannot be written stops the batch after the series in flight.
int run_batch(const BatchOptions& options, NameReader& names, const TableSink& table, ProgressLine& progress);

// The cores available to this process.
int available_cores();

}  // namespace kav::batch
