#include "python/many_series.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assessment/assessment.h"
#include "common/floating_point_mode.h"
#include "python/analysis_object.h"
#include "python/array_checks.h"
#include "python/kav_error.h"
#include "python/python_inputs.h"
#include "python/signal_check.h"

namespace py = pybind11;

namespace kav::python {
namespace {

// One series of the batch: a file to read, or pairs given; then its analysis
// or its failure.
// The analysis is made on the thread that runs the job, so that the batch
// does not allocate and clear every analysis's arrays one after the other.
struct Job {
  bool from_file = false;
  std::string path;
  PreparedTimes times;  // t, less its offset where one is given
  std::vector<float> x;
  std::unique_ptr<PyAnalysis> result;
  std::optional<RunFailure> failure;
  Warning hint;  // what failure_hint finds for the failure, if anything
};

// The most threads a batch runs on, as kav-batch's --jobs allows.
constexpr std::size_t MAX_THREADS = 256;
// The finished jobs that wake the caller to make their results: one wake-up
// (two switches between threads) a job would cost more than a short series's
// analysis.
constexpr std::size_t TAKE_BATCH = 64;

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

// Everything Python hands over, taken before any analysis runs: a series
// that is no series (not two arrays of finite numbers of one length, a path
// with a NUL byte) is the caller's mistake and raises at once, naming the
// series by its position, or by its name in `names` where given. t_offset
// applies to each series of pairs as kav.analyse applies it.
std::vector<Job> jobs_of(const py::sequence& series, const py::object& names, const py::object& t_offset) {
  const py::object precision_warning = py::module_::import("kav._kav").attr("PrecisionWarning");
  std::vector<Job> jobs(series.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const py::object item = series[i];
    Job& job = jobs[i];
    const std::string name = names.is_none() ? "series[" + std::to_string(i) + "]"
                                             : "series " + py::repr(names[py::int_(i)]).cast<std::string>();
    if (is_path(item)) {
      job.from_file = true;
      job.path = path_bytes(item);
      continue;
    }
    if (!py::isinstance<py::sequence>(item) || py::len(item) != 2) {
      throw py::type_error(name + " is neither a path nor a pair (t, x)");
    }
    const auto pair = py::reinterpret_borrow<py::sequence>(item);
    py::object t = pair[0];
    py::object x = pair[1];
    pandas_as_numpy(t, x, name);
    refuse_misread_values(t, (name + " t").c_str());
    refuse_misread_values(x, (name + " x").c_str());
    warn_of_precision(inexact_integer(x, (name + " x").c_str()), precision_warning);
    try {
      job.times = prepare_times(t, t_offset, precision_warning);
    } catch (py::error_already_set& error) {
      if (!error.matches(PyExc_ValueError)) throw;
      throw py::value_error(name + " " + py::str(error.value()).cast<std::string>());
    }
    job.x = float32_values(x, name + " x");
    if (job.times.t.size() != job.x.size()) {
      throw py::value_error(name + ": t and x differ in length: " + std::to_string(job.times.t.size()) +
                            " and " + std::to_string(job.x.size()));
    }
  }
  return jobs;
}

void run_job(Job& job, engine::Workspace& workspace) {
  try {
    if (job.from_file) {
      PointArray t;
      PointArray x;
      FileIdentity identity;
      const auto count = static_cast<std::size_t>(engine::read_series_file(job.path.c_str(), t, x, identity));
      job.times.t.assign(t.data(), t.data() + count);
      job.x.assign(x.data(), x.data() + count);
    }
    // The pairs and t's offset join the analysis when it is taken, with the GIL.
    auto result = std::make_unique<PyAnalysis>();
    engine::analyse(job.times.t, job.x, workspace, result->analysis);
    result->warnings = assessment::result_warnings(result->analysis);
    job.result = std::move(result);
  } catch (const RunFailure& failure) {
    job.failure = failure;
    job.hint = assessment::failure_hint(job.times.t, job.x, failure, workspace);
  }
}

// Runs every job on `threads` threads, each with one workspace, taking the
// next job as it finishes one, and hands each finished job to `take` (with
// the GIL, in the order they finish) while the others run: so making the
// Python results, which only one thread can do, overlaps the analyses. The
// caller waits without the GIL between, and looks for a signal each time it
// takes it (Ctrl-C): a long batch stops there, after the series being
// analysed. Anything but a failure of a series (memory running out) stops
// the batch and is raised once every thread has ended.
void run_jobs(std::vector<Job>& jobs, std::size_t threads, const std::function<void(std::size_t)>& take) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> finished;  // jobs done and not yet taken
  finished.reserve(jobs.size());
  std::size_t running = 0;
  std::exception_ptr unexpected;
  const auto work = [&] {
    try {
      engine::Workspace workspace;
      for (std::size_t i = next++; i < jobs.size() && !stopped; i = next++) {
        run_job(jobs[i], workspace);
        const std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(i);
        if (finished.size() == TAKE_BATCH) changed.notify_one();
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!unexpected) unexpected = std::current_exception();
      stopped = true;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    changed.notify_one();
  };
  std::exception_ptr taking_failed;
  bool interrupted = false;
  {
    const py::gil_scoped_release unlocked;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
      const std::lock_guard<std::mutex> lock(mutex);
      try {
        workers.emplace_back(work);
        ++running;
      } catch (...) {
        break;  // no more threads to be had: the ones running do the rest
      }
    }
    if (workers.empty()) {
      ++running;
      work();
    }
    std::vector<std::size_t> taken;
    taken.reserve(jobs.size());
    for (bool done = false; !done && !interrupted && !taking_failed;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, SIGNAL_CHECK_INTERVAL,
                         [&] { return finished.size() >= TAKE_BATCH || running == 0; });
        done = running == 0;
        taken.swap(finished);
      }
      const py::gil_scoped_acquire locked;
      try {
        for (const std::size_t i : taken) take(i);
      } catch (...) {
        taking_failed = std::current_exception();
      }
      taken.clear();
      interrupted = PyErr_CheckSignals() != 0;
    }
    stopped = true;
    for (std::thread& worker : workers) worker.join();
  }
  if (taking_failed) std::rethrow_exception(taking_failed);
  if (interrupted) throw py::error_already_set();
  if (unexpected) std::rethrow_exception(unexpected);
}

py::list analyse_many(const py::sequence& series, const py::object& threads, const py::object& names,
                      const py::object& t_offset) {
  std::size_t thread_count = available_cores();
  if (!threads.is_none()) {
    if (!py::isinstance<py::int_>(threads) || threads.cast<long long>() < 1) {
      throw py::value_error("threads must be a whole number of at least 1, or None for every core");
    }
    thread_count = static_cast<std::size_t>(threads.cast<long long>());
  }
  std::vector<Job> jobs = jobs_of(series, names, t_offset);
  py::list results(jobs.size());
  // The result of a series, with where it came from, in its place.
  const auto take = [&](std::size_t i) {
    Job& job = jobs[i];
    const py::object source = job.from_file ? py::object(series[i]) : py::object(py::int_(i));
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
  run_jobs(jobs, std::min({thread_count, MAX_THREADS, std::max<std::size_t>(jobs.size(), 1)}), take);
  return results;
}

}  // namespace

void register_many_series(py::module_& module) {
  module.def("_analyse_many", &analyse_many, py::call_guard<FloatingPointMode>(), py::arg("series"),
             py::arg("threads") = py::none(), py::arg("names") = py::none(), py::arg("t_offset") = py::none(),
             "The C++ part of kav.analyse_many: a sequence of paths and pairs (t, x); `names` (one per\n"
             "series) name them in the errors of input that is no series.");
}

}  // namespace kav::python
