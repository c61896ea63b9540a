// SPDX-License-Identifier: MIT
// The public face of the analysis: the functions and types of kav/kav.h and
// kav/assessment.h as a thin wrapper over the engine, trading in the plain
// values of kav/types.h, and every RunFailure turned into an Error at the
// boundary.
#include "kav/kav.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/byte_stream.h"
#include "common/capacity.h"
#include "engine/engine.h"
#include "kav/assessment.h"

namespace kav {

static_assert(SERIES_CAPACITY == MAX_POINTS);

namespace detail {

struct WorkspaceState {
  engine::Workspace workspace;
  // Set while an analysis works in it.
  std::atomic<bool> in_use{false};
};

struct AnalysisState {
  engine::Analysis analysis;
  // Set while an analysis is written into it.
  std::atomic<bool> in_use{false};
};

}  // namespace detail

namespace {

// Bytes into a standard stream; its errors stay in its state.
class StreamOutput final : public ByteOutput {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  void write(const char* bytes, std::size_t count) override {
    out_.write(bytes, static_cast<std::streamsize>(count));
  }

 private:
  std::ostream& out_;
};

constexpr std::string_view WORKSPACE_IN_USE = "workspace in use by another thread";
constexpr std::string_view ANALYSIS_IN_USE = "analysis in use by another thread";

// One operation's hold on an object that one thread at a time may use (a
// workspace, an analysis being written). One that another thread holds is
// refused rather than shared: two analyses would overwrite each other's
// scratch or results and give wrong results without any error.
class Turn {
 public:
  Turn(std::atomic<bool>& in_use, std::string_view refusal) : in_use_(in_use) {
    if (in_use_.exchange(true, std::memory_order_acq_rel)) refuse_series(refusal);
  }
  ~Turn() { in_use_.store(false, std::memory_order_release); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  std::atomic<bool>& in_use_;
};

const engine::Analysis& engine_analysis(const Analysis& analysis) {
  return analysis.state().analysis;
}

// The public form of a failure, from its parts; the block is the one kav
// prints, without the CR LF that opens it on the console.
Error error_of(const RunFailure& failure) {
  const engine::FailureParts parts = engine::failure_parts(failure);
  MemoryOutput block;
  engine::write_failure_lines(block, failure);
  return Error(parts.kind, std::string(parts.class_text), parts.code, parts.status,
               std::string(parts.message.view()), block.text());
}

// Runs a part of the engine, turning its failure into an Error.
template <typename Operation>
void with_errors(Operation&& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    throw error_of(failure);
  }
}

void require_complete(const Analysis& analysis) {
  if (!engine_analysis(analysis).complete()) throw std::invalid_argument("the analysis is not complete");
}

}  // namespace

Error::Error(Kind kind, std::string class_text, int code, int status, std::string message, std::string block)
    : kind_(kind),
      class_text_(std::move(class_text)),
      code_(code),
      status_(status),
      message_(std::move(message)),
      block_(std::move(block)) {}

Workspace::Workspace() : state_(std::make_unique<detail::WorkspaceState>()) {}
Workspace::~Workspace() = default;
Workspace::Workspace(Workspace&&) noexcept = default;
Workspace& Workspace::operator=(Workspace&&) noexcept = default;

Analysis::Analysis() : state_(std::make_unique<detail::AnalysisState>()) {}
Analysis::~Analysis() = default;
Analysis::Analysis(Analysis&&) noexcept = default;
Analysis& Analysis::operator=(Analysis&&) noexcept = default;

// Each accessor of kav/kav.h, read from the engine's analysis.
#define KAV_FORWARD(type, name, value)    \
  type Analysis::name() const {           \
    return engine_analysis(*this).name(); \
  }
KAV_RESULT_ACCESSORS(KAV_FORWARD)
#undef KAV_FORWARD

Series::Series(std::span<const float> t, std::span<const float> x) {
  if (t.size() != x.size()) {
    throw std::invalid_argument("t and x differ in length: " + std::to_string(t.size()) + " and " +
                                std::to_string(x.size()));
  }
  if (t.size() > static_cast<std::size_t>(SERIES_CAPACITY)) {
    throw std::invalid_argument("a series holds at most " + std::to_string(SERIES_CAPACITY) + " pairs, not " +
                                std::to_string(t.size()));
  }
  count_ = static_cast<int>(t.size());
  std::copy(t.begin(), t.end(), t_);
  std::copy(x.begin(), x.end(), x_);
}

void analyse(std::span<const float> t, std::span<const float> x, Workspace& workspace, Analysis& analysis) {
  with_errors([&] {
    const Turn workspace_turn(workspace.state().in_use, WORKSPACE_IN_USE);
    const Turn analysis_turn(analysis.state().in_use, ANALYSIS_IN_USE);
    engine::analyse(t, x, workspace.state().workspace, analysis.state().analysis);
  });
}

Series read_series(const std::string& path) {
  Series series;
  with_errors([&] {
    PointArray t;
    PointArray x;
    FileIdentity identity;
    const std::size_t count =
        static_cast<std::size_t>(engine::read_series_file(path.c_str(), t, x, identity));
    series = Series({t.data(), count}, {x.data(), count});
  });
  return series;
}

void write_report(std::ostream& out, const Analysis& analysis) {
  require_complete(analysis);
  StreamOutput bytes(out);
  FileRecords records(bytes);
  with_errors([&] { engine::write_report(records, engine_analysis(analysis)); });
}

void write_summary(std::ostream& out, const Analysis& analysis) {
  require_complete(analysis);
  StreamOutput bytes(out);
  ConsoleOutput console(bytes);
  with_errors([&] {
    engine::write_summary(console, engine_analysis(analysis));
    console.finish_line();
  });
}

// What a result is worth (kav/assessment.h), over the engine's assessment.

Warnings Analysis::warnings() const {
  return engine::result_warnings(engine_analysis(*this));
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, const Error& failure,
                     Workspace& workspace) {
  Warning hint;
  with_errors([&] {
    const Turn turn(workspace.state().in_use, WORKSPACE_IN_USE);
    hint = engine::failure_hint(t, x, failure.kind(), failure.message(), workspace.state().workspace);
  });
  return hint;
}

BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          Workspace& workspace) {
  BootstrapResult result;
  with_errors([&] {
    const Turn turn(workspace.state().in_use, WORKSPACE_IN_USE);
    result = engine::bootstrap(t, x, options, workspace.state().workspace);
  });
  return result;
}

DipWindow find_dip_window(std::span<const float> t, std::span<const float> x, float margin) {
  return engine::find_dip_window(t, x, margin);
}

std::size_t trim_to_dip(std::span<const float> t, std::span<const float> x, std::span<float> kept_t,
                        std::span<float> kept_x, float margin) {
  return engine::trim_to_dip(t, x, kept_t, kept_x, margin);
}

BaselineLine detrend(std::span<const float> t, std::span<const float> x, std::span<float> detrended_x,
                     float margin) {
  return engine::detrend(t, x, detrended_x, margin);
}

}  // namespace kav
