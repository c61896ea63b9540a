// SPDX-License-Identifier: MIT
#include "common/run_failure.h"

#include <cerrno>
#include <cstring>

#include "common/capacity.h"

namespace kav {

RunFailure::RunFailure(Kind kind, int failure_class, int code, std::string_view text)
    : kind_(kind), failure_class_(failure_class), code_(code), text_{}, text_length_(0) {
  text_length_ = text.size() < TEXT_CAPACITY ? text.size() : TEXT_CAPACITY;
  // An empty view, as arithmetic faults pass, may hold a null pointer, which memcpy must not get
  // even for zero bytes.
  if (text_length_ > 0) std::memcpy(text_, text.data(), text_length_);
}

RunFailure RunFailure::name_cut(int failure_class, int code, std::string_view beginning) {
  RunFailure failure(Kind::io, failure_class, code, beginning);
  failure.text_is_cut_ = true;
  return failure;
}

void report_io_failure(int failure_class, int code, std::string_view file_name) {
  throw RunFailure(RunFailure::Kind::io, failure_class, code, file_name);
}

namespace {

struct ClassAndCode {
  int failure_class;
  int code;
};

// The host's error conditions, mapped onto the error numbers that the
// failure classes know; a full disk has a class of its own.
ClassAndCode failure_of_host_error(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return {CLASS_FILE_NOT_FOUND, CODE_MISSING_FILE};
    case ENOTDIR:
      return {CLASS_FILE_NOT_FOUND, CODE_MISSING_DIRECTORY};
    case EMFILE:
    case ENFILE:
      return {CLASS_FILE_SYSTEM, CODE_TOO_MANY_OPEN_FILES};
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return {CLASS_PROTECTED_FILE, CODE_ACCESS_REFUSED};
    case ENOSPC:
    case EDQUOT:
      return {CLASS_DEVICE_FULL, CODE_DEVICE_FULL};
    default:
      // Unlisted errors share the bare base, 1030, whereas ENOENT gives 1030 + 2 = 1032.
      return {CLASS_FILE_SYSTEM, CODE_HOST_ERROR_BASE};
  }
}

}  // namespace

void report_host_error(int errno_value, std::string_view file_name) {
  const ClassAndCode mapped = failure_of_host_error(errno_value);
  RunFailure failure(RunFailure::Kind::io, mapped.failure_class, mapped.code, file_name);
  // The mapping loses detail, EACCES and EROFS both becoming 1035, so the errno value travels
  // along to tell them apart.
  failure.set_host_error(errno_value);
  throw failure;
}

void report_arithmetic_fault(int code) {
  throw RunFailure(RunFailure::Kind::arithmetic, 0, code, {});
}

void refuse_series(std::string_view message) {
  throw RunFailure(RunFailure::Kind::refusal, 0, 0, message);
}

}  // namespace kav
