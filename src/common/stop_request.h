// SPDX-License-Identifier: MIT
// A long computation's question, asked now and then, whether to stop early:
// the Python module looks for a signal (Ctrl-C) there, as its bootstrap runs
// without the GIL.
#pragma once

namespace kav {

class StopRequest {
 public:
  virtual bool requested() = 0;

 protected:
  ~StopRequest() = default;
};

}  // namespace kav
