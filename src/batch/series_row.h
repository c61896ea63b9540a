// What the batch keeps of one series: its results or its failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kav::batch {

// The final results of an analysis, as the report's last block states them.
struct SeriesResults {
  std::int32_t point_count = 0;    // "N"
  float t_opt = 0.0f;              // "t(*)"
  float variance_opt = 0.0f;       // "Var(Cm)"
  float rms_opt = 0.0f;            // "s"
  float entropy_opt = 0.0f;        // "H(Cm)"
  float noise_propagation = 0.0f;  // "q(Nr,t)"
  float snr = 0.0f;                // "SNR"
  float extremum_opt = 0.0f;       // "To"
  float error_opt = 0.0f;          // "|e(To)|"
  float extremum_sym = 0.0f;       // "To(.5)"
  float variance_sym = 0.0f;       // "Var{To(.5)}"
  float error_sym = 0.0f;          // "|e(To)|" of the symmetric solution
};

// A row of the table. A failed series has no results, only the code and the
// message of the failure block kav shows for it ("? Error: " cut off).
struct SeriesRow {
  static constexpr std::size_t MESSAGE_CAPACITY = 256;

  bool ok = false;
  SeriesResults results;
  int code = 0;  // 0: the block shows no code (a refused series)
  char message[MESSAGE_CAPACITY] = {};
  std::size_t message_length = 0;

  void set_failure(int failure_code, std::string_view text) {
    ok = false;
    code = failure_code;
    message_length = text.size() < MESSAGE_CAPACITY ? text.size() : MESSAGE_CAPACITY;
    std::memcpy(message, text.data(), message_length);
  }
  std::string_view message_text() const { return {message, message_length}; }
};

}  // namespace kav::batch
