// SPDX-License-Identifier: MIT
// Looking for a signal (Ctrl-C: KeyboardInterrupt) during a long call that
// runs without the GIL: kav.bootstrap between replicates, kav.analyse_many
// while it waits for its threads.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>

#include "engine/engine.h"

namespace kav::python {

// How often such a call looks: each look takes the GIL, so a busy Python
// thread beside it costs the call a few waits a second at most.
inline constexpr std::chrono::milliseconds SIGNAL_CHECK_INTERVAL{50};

// The bootstrap's stop request: true once a signal's handler has raised,
// at most one look every SIGNAL_CHECK_INTERVAL. The caller, holding the GIL
// again, raises what the handler left (pybind11::error_already_set).
class SignalCheck final : public StopRequest {
 public:
  bool requested() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_look_ < SIGNAL_CHECK_INTERVAL) return false;
    last_look_ = now;
    const pybind11::gil_scoped_acquire locked;
    interrupted_ = PyErr_CheckSignals() != 0;
    return interrupted_;
  }
  bool interrupted() const { return interrupted_; }

 private:
  std::chrono::steady_clock::time_point last_look_ = std::chrono::steady_clock::now();
  bool interrupted_ = false;
};

}  // namespace kav::python
