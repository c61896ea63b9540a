// SPDX-License-Identifier: MIT
// kav: the analysis of the KAV program as a library.
//
// KAV estimates where a sampled, noisy signal has its lowest point and how
// well that position is determined. It orders the pairs (t, x) by time,
// resamples them on a uniform grid of as many points, smooths the grid with
// floor(sqrt(N)) passes of a three-point moving average, takes every interior
// grid value at or below both ends as a level, and from the left and right
// crossings of each level (its level set) finds in closed form the centroid
// weight t(*) of least scatter: the extremum To with its error |e(To)|, and
// the symmetric solution To(.5). The numbers are those of the `kav` program,
// bit for bit, and so are the report and the console summary.
//
// Worked example (the nine pairs of examples/nine_pairs.dat):
//
//   #include <kav/kav.h>
//   #include <iostream>
//
//   int main() {
//     const float t[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
//     const float x[] = {16.2f, 8.9f, 4.1f, 1.05f, 0.1f, 0.95f, 4.0f, 9.1f, 15.9f};
//     kav::Workspace workspace;  // scratch of the stages: one per thread
//     kav::Analysis analysis;    // the results, reused by the next analysis
//     try {
//       kav::analyse(t, x, workspace, analysis);
//     } catch (const kav::Error& error) {
//       std::cout << error.block();  // as kav prints it, e.g. "? Error: Too few data points ..."
//       return 1;
//     }
//     std::cout << analysis.optimal().extremum << " within the bound " << analysis.optimal().error << '\n';
//     // prints 5.00117 within the bound 0.0192509 (|e(To)| is a bound, not one sigma)
//     kav::write_summary(std::cout, analysis);  // the framed final results, CR LF line ends
//   }
//
// Threads: analyse() keeps nothing outside the Workspace and the Analysis it
// is given, and allocates nothing. Threads with workspaces and analyses of
// their own analyse at once; a complete Analysis may be read by any number of
// threads. Two threads sharing one Workspace is an error that analyse()
// detects and refuses (see Workspace).
//
// Locale: the report, the summary and every message write their numbers in
// the C locale's form ("5.001171", never "5,001171") and read decimal text
// as the C locale does, whatever locale the process has set (setlocale,
// std::locale::global, Python's locale.setlocale).
//
// Arithmetic: every number is computed inside the library, which is compiled
// with -ffp-contract=off and without fast-math: each expression is evaluated
// in x87 extended precision (long double, 64-bit significand) in a fixed
// order and rounded to float once when stored.
//
// Floating-point modes: every function of this header and of
// kav/assessment.h that reads, computes or writes numbers sets, on the
// calling thread and for the span of the call, the modes that arithmetic
// assumes: rounding to nearest in SSE and in the x87 unit, x87 precision
// control at 64 bits, subnormal values kept (no flush-to-zero, no
// denormals-are-zero) and every floating-point exception masked. It gives the
// caller's modes back when it returns or throws. So the caller's modes change
// no result: a consumer linked with -ffast-math (which sets flush-to-zero and
// denormals-are-zero at start-up), one that calls fesetround() or unmasks
// exceptions gets the bits of every other. Where the modes had to be changed,
// the caller's whole floating-point environment comes back, its exception
// flags included; where they were those already, nothing is changed and the
// flags raised by the arithmetic (inexact, underflow) stay raised. A consumer
// that builds the library's sources itself must keep -ffp-contract=off and
// leave out fast-math.
//
// Platform: x86-64 only (x87 extended precision, SSE2 and AVX2 paths).
#pragma once

#include <exception>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "kav/types.h"

// The library's version, the project's in CMakeLists.txt (which refuses to
// configure where these differ from it): 1.0.0, as `kav --version` prints
// 1.0.
#define KAV_VERSION_MAJOR 1
#define KAV_VERSION_MINOR 0
#define KAV_VERSION_PATCH 0

namespace kav {

// What the library keeps behind its types: defined, and used, only inside it.
namespace detail {
struct WorkspaceState;
struct AnalysisState;
}  // namespace detail

// Why an analysis, a read or a write ended: the failure block that `kav`
// prints, and its parts. Every failure of the program comes as an Error: the
// reader's ("Data format", "File not found", ...), a series refused (too few
// or too many pairs, no level set) and arithmetic faults ("REAL divide by
// zero", ...).
class Error : public std::exception {
 public:
  using Kind = FailureKind;  // io, arithmetic or refusal (kav/types.h)

  Error(Kind kind, std::string class_text, int code, int status, std::string message, std::string block);

  Kind kind() const { return kind_; }
  // The failure class of a file failure ("File not found"); empty otherwise.
  const std::string& class_text() const { return class_text_; }
  // The "Error Code" (1032, 2100, ...); 0 for a refusal.
  int code() const { return code_; }
  // The "Status", the index of the failure class (10 for "File not found",
  // shown as 000A); 0 where the block shows none.
  int status() const { return status_; }
  // The text after "? Error: " ("File not found error in file data.txt").
  const std::string& message() const { return message_; }
  // The whole block as `kav` prints it after a CR LF, every line ending in
  // CR LF:
  //   "? Error: File not found error in file data.txt\r\n"
  //   "  Error Code 1032, Status  000A\r\n"
  //   "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n"
  // An arithmetic fault has the first two lines, a refusal the first.
  const std::string& block() const { return block_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Kind kind_;
  std::string class_text_;
  int code_;
  int status_;
  std::string message_;
  std::string block_;
};

// The room the stages of an analysis work in. Construct one per thread and
// reuse it: it allocates when constructed, and never after. A workspace must
// not be shared by threads: an analysis started in a workspace that another
// thread is analysing in is refused with an Error ("workspace in use by
// another thread", a refusal), and the other analysis goes on unharmed.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(Workspace&&) noexcept;
  Workspace& operator=(Workspace&&) noexcept;

  // What the library keeps here, of a type that only the library knows:
  // nothing for a program to use.
  detail::WorkspaceState& state() { return *state_; }

 private:
  std::unique_ptr<detail::WorkspaceState> state_;
};

// The plain values it gives (Solution, Warning, Warnings, SERIES_CAPACITY):
// kav/types.h.

// The results of one analysis. Arrays are numbered from 0 here (element 1 of
// the report is [0]) and stay valid until the next analysis into this object.
// An Analysis allocates when constructed, and never after; before its first
// complete analysis, and after a failed one, every count and scalar is 0 and
// every array empty. Like a Workspace it is one thread's while an analysis
// is written into it: analysing into one that another thread is analysing
// into is refused (see analyse()); reading it while another thread writes it
// is a data race, as for any object.
class Analysis {
 public:
  Analysis();
  ~Analysis();
  Analysis(Analysis&&) noexcept;
  Analysis& operator=(Analysis&&) noexcept;

  int point_count() const;       // N: the pairs analysed, 3..SERIES_CAPACITY
  int smoothing_passes() const;  // Nr = floor(sqrt(N))
  int level_count() const;       // the level sets, 1..N-2

  float snr() const;                // SNR: signal-to-noise ratio (1.0e7 for a noiseless signal)
  float minimum() const;            // the abscissa of the lowest point of the smoothed grid
  float t_opt() const;              // t(*): the optimal centroid weight
  float noise_propagation() const;  // q(Nr,t): the noise-propagation factor at t(*)
  Solution optimal() const;         // To, |e(To)|, Var(Cm), s, H(Cm)
  Solution symmetric() const;       // To(.5), its |e(To)|, Var{To(.5)}, s, H(c)

  std::span<const float> series_t() const;  // the pairs ordered by time (N)
  std::span<const float> series_x() const;
  std::span<const float> grid_y() const;          // the uniform grid (N)
  std::span<const float> grid_s() const;          // the smoothed signal on it (N)
  std::span<const float> level_y1() const;        // left extremum of each level set
  std::span<const float> level_y2() const;        // right extremum of each level set
  std::span<const float> level_s() const;         // the level of each level set
  std::span<const float> level_centroid() const;  // T(.5,k) = (y1 + y2) / 2 of each
  std::span<const float> restored_y() const;      // the restored signal (2 per level set),
  std::span<const float> restored_s() const;      // ordered by abscissa

  // What makes this result mean little (kav/assessment.h lists the codes):
  // data beside the numbers, never a changed one. A complete analysis only
  // (std::invalid_argument otherwise).
  Warnings warnings() const;

  // What the library keeps here, of a type that only the library knows:
  // nothing for a program to use.
  const detail::AnalysisState& state() const { return *state_; }
  detail::AnalysisState& state() { return *state_; }

 private:
  std::unique_ptr<detail::AnalysisState> state_;
};

// Analyses the pairs (t[i], x[i]) in any order. t and x must have the same
// length and hold finite values (std::invalid_argument otherwise); fewer than
// 3 or more than SERIES_CAPACITY pairs, a series without a level set and an
// arithmetic fault are an Error. A workspace or an analysis that another
// thread is analysing in or into is refused with an Error ("workspace in use
// by another thread", "analysis in use by another thread", a refusal), and
// the other analysis goes on unharmed.
void analyse(std::span<const float> t, std::span<const float> x, Workspace& workspace, Analysis& analysis);

// A series as read from a file: up to SERIES_CAPACITY pairs.
class Series {
 public:
  Series() = default;
  // The pairs (t[i], x[i]); t and x must have the same length, at most
  // SERIES_CAPACITY (std::invalid_argument otherwise).
  Series(std::span<const float> t, std::span<const float> x);

  int size() const { return count_; }
  std::span<const float> t() const { return {t_, static_cast<std::size_t>(count_)}; }
  std::span<const float> x() const { return {x_, static_cast<std::size_t>(count_)}; }

 private:
  float t_[SERIES_CAPACITY] = {};
  float x_[SERIES_CAPACITY] = {};
  int count_ = 0;
};

// Reads a series file as `kav` does: free-format numbers t1 x1 t2 x2 ...
// (blanks, commas, line ends, "/" ending the list, repeat counts n*v), lines
// ending in CR LF, at most SERIES_CAPACITY pairs (the rest is not read), a
// trailing t without its x dropped. An unreadable file or field is an Error
// naming `path`. The path is a plain path: no device names.
Series read_series(const std::string& path);

// The report file of a complete analysis, byte for byte what `kav` writes
// (CR LF line ends); an analysis that is not complete is
// std::invalid_argument. Errors of the stream are the stream's own: check its
// state afterwards.
void write_report(std::ostream& out, const Analysis& analysis);

// The console summary of a complete analysis, byte for byte what `kav`
// shows between the reply to its last prompt and its closing message.
void write_summary(std::ostream& out, const Analysis& analysis);

}  // namespace kav
