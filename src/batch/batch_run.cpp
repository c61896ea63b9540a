// SPDX-License-Identifier: MIT
#include "batch/batch_run.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <semaphore>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/batch_series.h"
#include "batch/interruption.h"
#include "batch/report_path.h"
#include "batch/series_analysis.h"
#include "batch/table_writer.h"
#include "common/descriptor.h"
#include "common/file_identity.h"
#include "common/report_flush.h"
#include "common/temporary_files.h"

namespace kav::batch {
namespace {

// The table is written out when this much has gathered.
constexpr std::size_t TABLE_FLUSH_SIZE = 64 * 1024;
// Series in flight per thread: enough to keep every thread busy while the
// oldest series is still being analysed.
constexpr std::size_t WINDOW_PER_JOB = 32;

void write_message(std::string_view text) {
  std::string line = "kav-batch: ";
  line.append(text);
  line.push_back('\n');
  [[maybe_unused]] const int ignored = write_all_retrying(STDERR_FILENO, line.data(), line.size());
}

// The wait of an interruption for a table being written out.
constexpr std::chrono::milliseconds TABLE_PATIENCE{2000};

// Takes `mutex` if it comes free within `patience`. (Polled rather than a
// timed mutex, whose wait the thread sanitizer does not see.)
bool lock_within(std::mutex& mutex, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!mutex.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One series in flight.
struct Slot {
  SeriesName name;
  std::string report;
  std::size_t name_hash = 0;
  std::size_t report_hash = 0;
  SeriesRow row;
  // The row as the table takes it, made by the thread that analysed it.
  std::string text;
  // 1 + the sequence number of the last series analysed here: stored by its
  // thread once `row` and `text` are filled (release), so that the slot
  // needs no lock and a value left from an earlier round never passes for
  // the series now in it.
  std::atomic<std::size_t> finished{0};
  // The thread that sleeps until this slot's next series is handed out, if
  // any: woken alone, by the hand that fills the slot.
  std::atomic<std::binary_semaphore*> sleeper{nullptr};
};

// The table's text, written out in large pieces.
class TableOutput {
 public:
  TableOutput(const TableSink& sink, ProgressLine& progress) : sink_(sink), progress_(progress) {
    text_.reserve(TABLE_FLUSH_SIZE + 4096);
  }
  std::string& text() { return text_; }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

  // After each row: written out when enough has gathered, or at once on a
  // terminal.
  void row_added() {
    if (sink_.is_terminal || text_.size() >= TABLE_FLUSH_SIZE) flush();
  }
  void flush() {
    if (text_.empty() || failed()) return;
    if (sink_.is_terminal) progress_.erase();
    error_ = write_all_retrying(sink_.fd, text_.data(), text_.size());
    text_.clear();
    if (sink_.is_terminal) progress_.redraw();
  }

 private:
  const TableSink& sink_;
  ProgressLine& progress_;
  std::string text_;
  // Read by the thread that takes the names while an interruption's thread
  // may write out the table.
  std::atomic<int> error_{0};
};

class Batch {
 public:
  Batch(const BatchOptions& options, NameReader& names, const TableSink& sink, ProgressLine& progress)
      : report_context_{&batch_series_, &report_flush_},
        options_(options),
        names_(names),
        progress_(progress),
        table_fd_(sink.fd),
        table_(sink, progress),
        writer_(options.format, options.bootstrap > 0),
        jobs_(static_cast<std::size_t>(options.jobs > 0 ? options.jobs : 1)),
        slots_(jobs_ == 1 ? 1 : WINDOW_PER_JOB * jobs_) {}

  int run() {
    if (options_.write_reports) {
      // Every series named, every list and the table are known before the
      // first report is written (the names were stored, see main.cpp).
      batch_series_.collect(names_);
      for (const FileIdentity& list : names_.list_files()) batch_series_.protect(list);
      if (struct stat table; ::fstat(table_fd_, &table) == 0) batch_series_.protect(FileIdentity::of(table));
    }
    {
      // Until the batch is done, or leaves through a failure (memory).
      const RowsOnInterruption rows_on_interruption(this);
      {
        const std::lock_guard table(table_mutex_);
        writer_.write_header(table_.text());
      }
      if (jobs_ == 1) {
        run_serially();
      } else {
        run_in_parallel();
      }
    }
    table_.flush();
    // The new reports were not flushed to disk one by one: each filesystem
    // at once.
    if (const int error = report_flush_.flush_all(); error != 0) {
      progress_.erase();
      write_message(std::string("cannot flush the reports to disk: ") + std::strerror(error));
      return 1;
    }
    if (table_.failed()) {
      // A reader that went away (as head does) has taken what it wanted.
      progress_.erase();
      if (table_.error() != EPIPE) {
        write_message(std::string("cannot write the table: ") + std::strerror(table_.error()));
      }
      return 1;
    }
    if (!names_.read_problem().empty()) {
      progress_.erase();
      write_message(names_.read_problem());
      return 1;
    }
    return failures_ == 0 ? 0 : 1;
  }

 private:
  // Reads the next name into `slot`; false at the end of the names.
  bool take_name(Slot& slot) {
    if (table_.failed() || !names_.next(slot.name)) return false;
    slot.report.clear();
    if (options_.write_reports) make_report_path(slot.name.text, options_.reports_directory, slot.report);
    return true;
  }

  Slot& slot_of(std::size_t sequence) { return slots_[sequence % slots_.size()]; }
  const Slot& slot_of(std::size_t sequence) const { return slots_[sequence % slots_.size()]; }
  bool is_finished(std::size_t sequence) const {
    return slot_of(sequence).finished.load(std::memory_order_acquire) == sequence + 1;
  }

  // An interruption: the rows of every series finished are written out, in
  // the order given (the rows of series still in flight are not), and the
  // table takes nothing more.
  static void write_finished_rows(void* context) {
    Batch& batch = *static_cast<Batch*>(context);
    // Held until the process ends: no row is written after these, and no
    // slot of the series between rows_ and filled_ is used again.
    if (!lock_within(batch.table_mutex_, TABLE_PATIENCE)) return;
    // rows_, counted under the table's lock, is where the table stands: a
    // row written just now is not written twice. (One thread: no series is
    // in flight, filled_ stays 0.)
    const std::size_t filled = batch.filled_.load(std::memory_order_acquire) & ~NO_MORE_SERIES;
    for (std::size_t k = batch.rows_; k < filled; ++k) {
      if (batch.is_finished(k)) batch.table_.text().append(batch.slot_of(k).text);
    }
    batch.table_.flush();
  }

  void analyse(SeriesAnalyser& analyser, Slot& slot) {
    if (slot.name.too_long) {
      // Shown as kav shows a name too long to use: its start and "...".
      SeriesAnalyser::refuse_long_name(slot.name.text, slot.row);
      return;
    }
    analyser.analyse(slot.name.text, slot.report, slot.row);
  }

  // The row of `slot` counted (the table's lock held).
  void count_row(const Slot& slot) {
    ++rows_;
    if (!slot.row.ok) ++failures_;
    table_.row_added();
    progress_.update(rows_, slot.name.text, failures_);
  }

  void write_row(const Slot& slot) {
    const std::lock_guard table(table_mutex_);
    writer_.write_row(slot.name.text, slot.row, table_.text());
    count_row(slot);
  }

  // What an interruption calls while the batch runs.
  class RowsOnInterruption {
   public:
    explicit RowsOnInterruption(Batch* batch) {
      on_interruption_write_rows(&Batch::write_finished_rows, batch);
    }
    ~RowsOnInterruption() { on_interruption_write_rows(nullptr, nullptr); }
    RowsOnInterruption(const RowsOnInterruption&) = delete;
    RowsOnInterruption& operator=(const RowsOnInterruption&) = delete;
  };

  void run_serially(SeriesAnalyser* prepared = nullptr) {
    std::unique_ptr<SeriesAnalyser> own;
    if (prepared == nullptr) {
      own = std::make_unique<SeriesAnalyser>(options_.bootstrap, report_context_);
      prepared = own.get();
    }
    hold_interruptions_for_good();
    Slot& slot = slots_[0];
    while (take_name(slot)) {
      analyse(*prepared, slot);
      write_row(slot);
    }
  }

  // Whether the series in `slot` must wait for those in flight: it would
  // write a report that one of them writes or reads, or read a file that
  // one of them writes.
  bool collides_with_flight(const Slot& slot) const {
    if (slot.report.empty()) return false;
    for (std::size_t k = written_; k < filled_count_; ++k) {
      const Slot& other = slot_of(k);
      if ((slot.report_hash == other.report_hash && slot.report == other.report) ||
          (slot.report_hash == other.name_hash && slot.report == other.name.text) ||
          (slot.name_hash == other.report_hash && slot.name.text == other.report)) {
        return true;
      }
    }
    return false;
  }

  // Puts the rows of the oldest series in flight that are finished into the
  // table, under one taking of its lock.
  void write_finished_rows_in_order() {
    if (written_ == filled_count_ || !is_finished(written_)) return;
    const std::lock_guard table(table_mutex_);
    while (written_ < filled_count_ && is_finished(written_)) {
      const Slot& slot = slot_of(written_);
      table_.text().append(slot.text);
      count_row(slot);
      ++written_;
    }
  }

  // Sleeps until series `sequence` is finished. The thread that finishes it
  // wakes this one only when told (awaited_) that it is waited for.
  void wait_until_finished(std::size_t sequence) {
    std::atomic<std::size_t>& finished = slot_of(sequence).finished;
    awaited_.store(sequence, std::memory_order_seq_cst);
    for (;;) {
      const std::size_t seen = finished.load(std::memory_order_seq_cst);
      if (seen == sequence + 1) break;
      finished.wait(seen, std::memory_order_seq_cst);
    }
    awaited_.store(NOTHING_AWAITED, std::memory_order_relaxed);
  }

  // A full ring: waits for the series a quarter of the ring ahead of the
  // oldest, so that the threads finish a run of series between two wakings
  // of this one, or for the oldest when a slow series holds the table back
  // behind finished ones; then writes the rows that are finished.
  void make_room() {
    std::size_t awaited = written_ + slots_.size() / 4;
    if (is_finished(awaited)) awaited = written_;
    wait_until_finished(awaited);
    write_finished_rows_in_order();
  }

  // Hands series `filled_count_` (its slot filled) to the threads, or, when
  // `last`, tells them that no more will come.
  void hand_out(bool last) {
    if (last) {
      filled_.store(filled_count_ | NO_MORE_SERIES, std::memory_order_seq_cst);
      for (Slot& slot : slots_) wake(slot);
      return;
    }
    Slot& slot = slot_of(filled_count_);
    filled_.store(++filled_count_, std::memory_order_seq_cst);
    wake(slot);
  }

  // Wakes the thread that sleeps on `slot`, if one does.
  static void wake(Slot& slot) {
    if (slot.sleeper.load(std::memory_order_seq_cst) == nullptr) return;
    if (std::binary_semaphore* sleeper = slot.sleeper.exchange(nullptr, std::memory_order_seq_cst)) {
      sleeper->release();
    }
  }

  // Waits for the series of `ticket`; false when there is none. A thread
  // sleeps only when the series is not there yet, and it alone is woken
  // when it comes (never every thread for every series).
  bool wait_for_series(std::size_t ticket, std::binary_semaphore& sleep) {
    const auto handed_out = [&](std::size_t filled) { return (filled & ~NO_MORE_SERIES) > ticket; };
    std::size_t seen = filled_.load(std::memory_order_acquire);
    if (handed_out(seen)) return true;
    if ((seen & NO_MORE_SERIES) != 0) return false;
    std::atomic<std::binary_semaphore*>& sleeper = slot_of(ticket).sleeper;
    sleeper.store(&sleep, std::memory_order_seq_cst);
    seen = filled_.load(std::memory_order_seq_cst);
    // Came meanwhile: unless the hand that fills the slot has already taken
    // the sleeper (and so wakes it, a waking to be taken), no sleep.
    if ((handed_out(seen) || (seen & NO_MORE_SERIES) != 0) &&
        sleeper.exchange(nullptr, std::memory_order_seq_cst) != nullptr) {
      return handed_out(seen);
    }
    sleep.acquire();
    return handed_out(filled_.load(std::memory_order_acquire));
  }

  // A thread of the batch: each series by the next ticket, its row made
  // here, in its slot of the ring.
  void work(SeriesAnalyser& analyser) {
    // The interruptions' thread takes the signals: blocked here since this
    // thread started.
    hold_interruptions_for_good();
    TableWriter writer(options_.format, options_.bootstrap > 0);
    std::binary_semaphore sleep(0);
    for (;;) {
      const std::size_t ticket = tickets_.fetch_add(1, std::memory_order_relaxed);
      if (!wait_for_series(ticket, sleep)) return;
      Slot& slot = slot_of(ticket);
      analyse(analyser, slot);
      slot.text.clear();
      writer.write_row(slot.name.text, slot.row, slot.text);
      slot.finished.store(ticket + 1, std::memory_order_seq_cst);
      if (awaited_.load(std::memory_order_seq_cst) == ticket) slot.finished.notify_one();
    }
  }

  // The threads of the batch, ended and joined however the batch ends: the
  // series handed to them are analysed first.
  class Workers {
   public:
    explicit Workers(Batch& batch) : batch_(batch) {}
    ~Workers() {
      batch_.hand_out(true);
      for (std::thread& thread : threads) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    std::vector<std::thread> threads;

   private:
    Batch& batch_;
  };

  // Starts the threads, each with its working memory, before the first
  // series. Those that cannot be had (a limit on threads or on memory) are
  // told on standard error, and the batch runs on the others, or on this
  // thread alone: the table and the reports never depend on their number.
  void start_workers(Workers& workers) {
    std::string problem;
    try {
      analysers_.reserve(jobs_);
      workers.threads.reserve(jobs_);
      while (workers.threads.size() < jobs_) {
        analysers_.push_back(std::make_unique<SeriesAnalyser>(options_.bootstrap, report_context_));
        SeriesAnalyser& analyser = *analysers_.back();
        workers.threads.emplace_back([this, &analyser] { work(analyser); });
      }
    } catch (const std::bad_alloc&) {
      problem = "out of memory";
    } catch (const std::system_error& failure) {
      problem = failure.code().message();
    }
    if (!problem.empty()) {
      const std::size_t started = workers.threads.size();
      write_message("only " + std::to_string(started) + " of " + std::to_string(jobs_) +
                    " threads could be started (" + problem + "); the batch runs on " +
                    std::to_string(started == 0 ? 1 : started));
    }
  }

  // This thread reads the names and writes the rows in order; the others
  // analyse. Nothing is shared per series but the slot itself and a ticket.
  void run_in_parallel() {
    Workers workers(*this);
    start_workers(workers);
    if (workers.threads.empty()) {
      run_serially(analysers_.empty() ? nullptr : analysers_.front().get());
      return;
    }
    const std::hash<std::string> hash;
    for (;;) {
      // The slot after the last one in flight is free once its row was written.
      while (filled_count_ - written_ == slots_.size()) make_room();
      Slot& slot = slot_of(filled_count_);
      if (!take_name(slot)) break;
      if (!slot.report.empty()) {
        slot.name_hash = hash(slot.name.text);
        slot.report_hash = hash(slot.report);
        while (collides_with_flight(slot)) {
          wait_until_finished(written_);
          write_finished_rows_in_order();
        }
      }
      hand_out(false);
      write_finished_rows_in_order();
    }
    while (written_ < filled_count_) {
      wait_until_finished(written_);
      write_finished_rows_in_order();
    }
  }

  static constexpr std::size_t NO_MORE_SERIES = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
  static constexpr std::size_t NOTHING_AWAITED = ~std::size_t{0};

  BatchSeriesFiles batch_series_;
  ReportFlush report_flush_;
  ReportContext report_context_;
  const BatchOptions& options_;
  NameReader& names_;
  ProgressLine& progress_;
  int table_fd_;
  TableOutput table_;
  TableWriter writer_;
  std::size_t jobs_;
  std::vector<std::unique_ptr<SeriesAnalyser>> analysers_;  // one a thread
  std::vector<Slot> slots_;
  // Counted under the table's lock.
  std::size_t rows_ = 0;
  std::size_t failures_ = 0;
  // Held while the table takes rows or is written out.
  std::mutex table_mutex_;

  // Sequence numbers of the series, 0, 1, 2, ... in the order given:
  // written_ <= finished ones <= filled_count_ <= written_ + slots_.size().
  // This thread's own: filled_count_ handed out, written_ with rows in the
  // table.
  std::size_t filled_count_ = 0;
  std::size_t written_ = 0;
  // filled_count_ as the threads see it, NO_MORE_SERIES set at the end.
  std::atomic<std::size_t> filled_{0};
  // The next ticket: each thread takes the series of its ticket.
  std::atomic<std::size_t> tickets_{0};
  // The series this thread sleeps for, if any.
  std::atomic<std::size_t> awaited_{NOTHING_AWAITED};
};

}  // namespace

int available_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return count;
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

int run_batch(const BatchOptions& options, NameReader& names, const TableSink& table,
              ProgressLine& progress) {
  return Batch(options, names, table, progress).run();
}

}  // namespace kav::batch
