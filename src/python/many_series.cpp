// SPDX-License-Identifier: MIT
#include "python/many_series.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/floating_point_mode.h"
#include "engine/engine.h"
#include "python/analysis_object.h"
#include "python/array_checks.h"
#include "python/kav_error.h"
#include "python/python_inputs.h"
#include "python/signal_check.h"
#include "python/table_columns.h"

namespace py = pybind11;

namespace kav::python {
namespace {

// One series of the batch: a file to read, or pairs given; then its analysis
// or its failure. Results as objects (kav.Analysis) are made on the thread that
// runs the job, so that the batch does not allocate and clear every
// analysis's arrays one after the other; a table's row is taken from the
// thread's own analysis, which is used again for the next series.
struct Job {
  std::size_t position = 0;  // in the order of the series
  bool from_file = false;
  // Its Python objects (item, times.t_offset, result->source) are made and
  // dropped only with the GIL: by fill_job and the take, never by a thread.
  py::object item;  // the path as given, for the table's file column
  std::string path;
  PreparedTimes times;  // t, less its offset where one is given
  std::vector<float> x;
  std::unique_ptr<PyAnalysis> result;  // objects wanted
  TableRow row;                        // a table wanted
  std::optional<RunFailure> failure;
  Warning hint;  // what failure_hint finds for the failure, if anything
};

// What a batch runs for each series besides the analysis.
struct BatchOptions {
  bool objects = true;  // a kav.Analysis a series, else a table row
  int bootstrap = 0;    // replicates, 0 for none
  std::uint64_t seed = 0;
};

// The most threads a batch runs on, as kav-batch's --jobs allows.
constexpr std::size_t MAX_THREADS = 256;
// The finished jobs that wake the caller to make their results: one wake-up
// (two switches between threads) a job would cost more than a short series's
// analysis.
constexpr std::size_t TAKE_BATCH = 64;
// The series taken from the input ahead of the results made: enough to keep
// every thread busy while the caller converts the next ones, and a bound on
// the memory of a batch over a generator.
constexpr std::size_t LOOK_AHEAD_MIN = 2048;
// The series converted between two looks at the finished ones.
constexpr std::size_t FILL_STEP = 64;
// The least time between two calls of the progress callback.
constexpr std::chrono::milliseconds PROGRESS_INTERVAL{250};

// The cores this process may run on, as kav-batch counts them.
std::size_t available_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

// Series whose t or x float32 does not keep: the caller warns once for all of
// them, naming the first.
struct PrecisionLosses {
  std::size_t count = 0;
  py::object first_label = py::none();
  std::string first;

  void add(const std::string& loss, const py::object& label) {
    if (loss.empty()) return;
    if (count++ == 0) {
      first_label = label;
      first = loss;
    }
  }
  py::object summary() const {
    if (count == 0) return py::none();
    return py::make_tuple(count, first_label, first);
  }
};

// The label of the series at `position`: its name where names are given, else
// its position; `text` is how an error of its input calls it.
py::object label_of(const py::object& names, std::size_t position) {
  return names.is_none() ? py::object(py::int_(position)) : py::object(names[py::int_(position)]);
}
std::string text_of(const py::object& names, std::size_t position) {
  return names.is_none() ? "series[" + std::to_string(position) + "]"
                         : "series " + py::repr(names[py::int_(position)]).cast<std::string>();
}

// One item of the input as a job, taken before it is analysed: a series that
// is no series (not two arrays of finite numbers of one length, a path with a
// NUL byte) is the caller's mistake and raises, naming the series by its
// position, or by its name in `names` where given. t_offset applies to each
// series of pairs as kav.analyse applies it; what float32 does not keep goes to
// `losses`.
void fill_job(Job& job, const py::object& item, std::size_t position, const py::object& names,
              const py::object& t_offset, PrecisionLosses& losses) {
  job.position = position;
  job.result.reset();
  job.failure.reset();
  job.hint = {};
  if (is_path(item)) {
    job.from_file = true;
    job.path = path_bytes(item);
    job.item = item;
    // Cleared here, with the GIL: the times of the slot's last job may hold a Python offset.
    job.times = PreparedTimes{};
    return;
  }
  job.from_file = false;
  job.item = py::none();
  const std::string name = text_of(names, position);
  if (!py::isinstance<py::sequence>(item) || py::len(item) != 2) {
    throw py::type_error(name + " is neither a path nor a pair (t, x)");
  }
  const auto pair = py::reinterpret_borrow<py::sequence>(item);
  py::object t = pair[0];
  py::object x = pair[1];
  pandas_as_numpy(t, x, name);
  refuse_misread_values(t, (name + " t").c_str());
  refuse_misread_values(x, (name + " x").c_str());
  std::string loss = inexact_integer(x, (name + " x").c_str());
  std::string t_loss;
  try {
    job.times = prepare_times(t, t_offset, py::none(), &t_loss);
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_ValueError)) throw;
    throw py::value_error(name + " " + py::str(error.value()).cast<std::string>());
  }
  losses.add(t_loss.empty() ? loss : t_loss, label_of(names, position));
  job.x = float32_values(x, name + " x");
  if (job.times.t.size() != job.x.size()) {
    throw py::value_error(name + ": t and x differ in length: " + std::to_string(job.times.t.size()) +
                          " and " + std::to_string(job.x.size()));
  }
}

// The bootstrap of a batch that is abandoned (Ctrl-C, an error) stops at
// its next look: its row is never used.
class AbandonedBatch final : public StopRequest {
 public:
  explicit AbandonedBatch(const std::atomic<bool>& abandoned) : abandoned_(abandoned) {}
  bool requested() override { return abandoned_.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& abandoned_;
};

void run_job(Job& job, engine::Workspace& workspace, engine::Analysis& analysis, AbandonedBatch& abandoned,
             const BatchOptions& options) {
  try {
    if (job.from_file) {
      PointArray t;
      PointArray x;
      FileIdentity identity;
      const auto count = static_cast<std::size_t>(engine::read_series_file(job.path.c_str(), t, x, identity));
      job.times.t.assign(t.data(), t.data() + count);
      job.x.assign(x.data(), x.data() + count);
    }
    if (options.objects) {
      // The pairs and t's offset join the analysis when it is taken, with the GIL.
      auto result = std::make_unique<PyAnalysis>();
      engine::analyse(job.times.t, job.x, workspace, result->analysis);
      result->warnings = engine::result_warnings(result->analysis);
      job.result = std::move(result);
      return;
    }
    engine::analyse(job.times.t, job.x, workspace, analysis);
    job.row = table_row(analysis);
    if (options.bootstrap > 0) {
      const BootstrapResult sigmas =
          engine::bootstrap(job.times.t, job.x, {options.bootstrap, options.seed}, workspace, &abandoned);
      job.row.sigma_opt = sigmas.sigma_opt;
      job.row.sigma_sym = sigmas.sigma_sym;
    }
  } catch (const RunFailure& failure) {
    job.failure = failure;
    job.hint = engine::failure_hint(job.times.t, job.x, failure, workspace);
  }
}

// Runs the jobs that `feed` makes (with the GIL, one at a time into a free
// slot; false once there are no more) on `threads` threads, each with one
// workspace and one analysis, and hands each finished job to `take` (with the
// GIL, in the order they finish) while the others run: so converting the
// input and making the Python results, which only one thread can do, overlap
// the analyses, and at most `look_ahead` jobs exist at once. The caller waits
// without the GIL between, and looks for a signal each time it takes it
// (Ctrl-C): a long batch stops there, after the series being analysed.
// `tick` is called after each round of takes. Anything but a failure of a
// series (memory running out) stops the batch and is raised once every thread
// has ended; so is an exception of feed or take.
class JobStream {
 public:
  JobStream(std::size_t threads, std::size_t look_ahead, const BatchOptions& options)
      : slots_(look_ahead), options_(options) {
    free_.reserve(look_ahead);
    for (std::size_t i = look_ahead; i-- > 0;) free_.push_back(i);
    finished_.reserve(look_ahead);
    const py::gil_scoped_release unlocked;
    for (std::size_t i = 0; i < threads; ++i) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (...) {
        break;  // no more threads to be had: the ones running do the rest
      }
    }
  }
  ~JobStream() { stop(); }
  JobStream(const JobStream&) = delete;
  JobStream& operator=(const JobStream&) = delete;

  void run(const std::function<bool(Job&)>& feed, const std::function<void(Job&)>& take,
           const std::function<void()>& tick) {
    if (workers_.empty()) throw std::runtime_error("no thread could be started for the analyses");
    bool input_done = false;
    std::vector<std::size_t> taken;
    taken.reserve(slots_.size());
    while (!input_done || free_.size() < slots_.size()) {
      for (std::size_t filled = 0; !input_done && !free_.empty() && filled < FILL_STEP; ++filled) {
        const std::size_t slot = free_.back();
        if (!feed(slots_[slot])) {
          input_done = true;
          const std::lock_guard<std::mutex> lock(mutex_);
          closed_ = true;
          work_ready_.notify_all();
          break;
        }
        free_.pop_back();
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(slot);
        work_ready_.notify_one();
      }
      const bool can_fill = !input_done && !free_.empty();
      const std::size_t in_flight = slots_.size() - free_.size();
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!can_fill && in_flight > 0 && finished_.size() < std::min(TAKE_BATCH, in_flight) &&
            !unexpected_) {
          lock.unlock();
          const py::gil_scoped_release unlocked;
          lock.lock();
          finished_changed_.wait_for(lock, SIGNAL_CHECK_INTERVAL, [&] {
            return finished_.size() >= std::min(TAKE_BATCH, in_flight) || unexpected_;
          });
        }
        if (unexpected_) std::rethrow_exception(unexpected_);
        taken.swap(finished_);
      }
      for (const std::size_t slot : taken) {
        take(slots_[slot]);
        slots_[slot].item = py::none();  // the reference released with the GIL held
        free_.push_back(slot);
      }
      taken.clear();
      tick();
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }

 private:
  void work() {
    try {
      engine::Workspace workspace;
      auto analysis = std::make_unique<engine::Analysis>();
      AbandonedBatch abandoned(abandoned_);
      for (;;) {
        std::size_t slot = 0;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          work_ready_.wait(lock, [&] { return !pending_.empty() || closed_ || stopped_; });
          if (stopped_ || pending_.empty()) return;
          slot = pending_.front();
          pending_.pop_front();
        }
        run_job(slots_[slot], workspace, *analysis, abandoned, options_);
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(slot);
        if (finished_.size() >= TAKE_BATCH || pending_.empty()) finished_changed_.notify_one();
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!unexpected_) unexpected_ = std::current_exception();
      finished_changed_.notify_one();
    }
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      abandoned_ = true;
      work_ready_.notify_all();
    }
    const py::gil_scoped_release unlocked;
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  std::vector<Job> slots_;
  std::vector<std::size_t> free_;  // slots without a job: the caller's alone
  BatchOptions options_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable finished_changed_;
  std::deque<std::size_t> pending_;    // slots whose job waits for a thread
  std::vector<std::size_t> finished_;  // slots whose job is done and not yet taken
  bool closed_ = false;                // no more jobs will come
  bool stopped_ = false;
  std::atomic<bool> abandoned_{false};  // stopped_, for the bootstraps running
  std::exception_ptr unexpected_;
  std::vector<std::thread> workers_;
};

std::size_t thread_count_of(const py::object& threads) {
  if (threads.is_none()) return available_cores();
  if (!py::isinstance<py::int_>(threads) || threads.cast<long long>() < 1) {
    throw py::value_error("threads must be a whole number of at least 1, or None for every core");
  }
  return static_cast<std::size_t>(threads.cast<long long>());
}

// The progress callback, called with (done, total or None, failures) at most
// every PROGRESS_INTERVAL and once at the end.
class Progress {
 public:
  Progress(py::object callback, std::optional<std::size_t> total)
      : callback_(std::move(callback)), total_(total) {}
  void count(bool failed) {
    ++done_;
    failures_ += failed ? 1 : 0;
  }
  void tick(bool last = false) {
    if (callback_.is_none()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - last_call_ < PROGRESS_INTERVAL) return;
    last_call_ = now;
    callback_(done_, total_ ? py::object(py::int_(*total_)) : py::none(), failures_);
  }

 private:
  py::object callback_;
  std::optional<std::size_t> total_;
  std::size_t done_ = 0;
  std::size_t failures_ = 0;
  std::chrono::steady_clock::time_point last_call_ = std::chrono::steady_clock::now();
};

std::size_t look_ahead_for(std::size_t threads) {
  return std::max(LOOK_AHEAD_MIN, threads * TAKE_BATCH * 2);
}

py::tuple analyse_many(const py::sequence& series, const py::object& threads, const py::object& names,
                       const py::object& t_offset, const py::object& progress) {
  const std::size_t thread_count = thread_count_of(threads);
  // Every series is taken before any analysis runs, so that input that is no
  // series raises before anything is analysed.
  PrecisionLosses losses;
  std::vector<Job> jobs(series.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) fill_job(jobs[i], series[i], i, names, t_offset, losses);
  py::list results(jobs.size());
  std::size_t next = 0;
  const auto feed = [&](Job& slot) {
    if (next == jobs.size()) return false;
    slot = std::move(jobs[next++]);
    return true;
  };
  Progress counter(progress, jobs.size());
  // The result of a series, with where it came from, in its place.
  const auto take = [&](Job& job) {
    const std::size_t i = job.position;
    const py::object source = job.from_file ? py::object(series[i]) : py::object(py::int_(i));
    counter.count(job.failure.has_value());
    if (job.failure) {
      py::object failure = kav_error_object(*job.failure, job.hint);
      failure.attr("source") = source;
      results[i] = std::move(failure);
    } else {
      job.result->source = source;
      job.result->times = std::move(job.times);
      job.result->input_x = std::move(job.x);
      results[i] = py::cast(std::move(job.result));
    }
  };
  const std::size_t workers = std::min({thread_count, MAX_THREADS, std::max<std::size_t>(jobs.size(), 1)});
  JobStream(workers, look_ahead_for(workers), BatchOptions{}).run(feed, take, [&] { counter.tick(); });
  counter.tick(true);
  return py::make_tuple(results, losses.summary());
}

py::tuple analyse_table(const py::iterable& series, const py::object& threads, const py::object& names,
                        const py::object& t_offset, int bootstrap, std::uint64_t seed,
                        const py::object& progress, const py::object& total) {
  const std::size_t thread_count = thread_count_of(threads);
  if (bootstrap < 0 || bootstrap > BOOTSTRAP_REPLICATES_MAX) {
    throw py::value_error("bootstrap must lie in 0..100000 (0: no bootstrap)");
  }
  PrecisionLosses losses;
  TableColumns columns(bootstrap > 0);
  const py::iterator items = py::iter(series);
  std::size_t next = 0;
  // One item pulled a job: a generator runs no further ahead than the jobs.
  const auto feed = [&](Job& slot) {
    const auto item = py::reinterpret_steal<py::object>(PyIter_Next(items.ptr()));
    if (!item) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      return false;
    }
    fill_job(slot, item, next, names, t_offset, losses);
    // The file column as the objects' source: a name where names are given.
    columns.add_row(slot.from_file && names.is_none() ? py::object(slot.item) : label_of(names, next));
    ++next;
    return true;
  };
  Progress counter(progress,
                   total.is_none() ? std::nullopt : std::optional<std::size_t>(total.cast<std::size_t>()));
  const auto take = [&](Job& job) {
    counter.count(job.failure.has_value());
    if (job.failure) {
      columns.set_failure(job.position, *job.failure, job.hint);
    } else {
      columns.set_result(job.position, job.row, job.times);
    }
  };
  const std::size_t known =
      total.is_none() ? thread_count : std::max<std::size_t>(total.cast<std::size_t>(), 1);
  const std::size_t workers = std::min({thread_count, MAX_THREADS, known});
  BatchOptions options;
  options.objects = false;
  options.bootstrap = bootstrap;
  options.seed = seed;
  JobStream(workers, look_ahead_for(workers), options).run(feed, take, [&] { counter.tick(); });
  counter.tick(true);
  return py::make_tuple(columns.release(), losses.summary());
}

}  // namespace

void register_many_series(py::module_& module) {
  module.def("_analyse_many", &analyse_many, py::call_guard<FloatingPointMode>(), py::arg("series"),
             py::arg("threads") = py::none(), py::arg("names") = py::none(), py::arg("t_offset") = py::none(),
             py::arg("progress") = py::none(),
             "The C++ part of kav.analyse_many: a sequence of paths and pairs (t, x); `names` (one per\n"
             "series) name them in the errors of input that is no series. Returns (results, losses):\n"
             "losses None, or (count, first label, first message) of the series whose t or x float32\n"
             "does not keep.");
  module.def("_analyse_table", &analyse_table, py::call_guard<FloatingPointMode>(), py::arg("series"),
             py::arg("threads"), py::arg("names"), py::arg("t_offset"), py::arg("bootstrap"), py::arg("seed"),
             py::arg("progress"), py::arg("total"),
             "The C++ part of kav.analyse_many(results='table'): an iterable of paths and pairs, taken as\n"
             "the analyses go; returns (columns, losses), columns a dict of numpy arrays and lists.");
}

}  // namespace kav::python
