// SPDX-License-Identifier: MIT
#include "python/kav_error.h"

#include <exception>
#include <string>

#include "python/array_checks.h"

namespace py = pybind11;

namespace kav::python {
namespace {

// The Python class of kav::Error, made when the module is imported.
PyObject* kav_error_type = nullptr;

const char* kind_name(RunFailure::Kind kind) {
  switch (kind) {
    case RunFailure::Kind::io:
      return "io";
    case RunFailure::Kind::arithmetic:
      return "arithmetic";
    case RunFailure::Kind::refusal:
      return "refusal";
  }
  return "refusal";
}

}  // namespace

py::list warning_list(std::span<const Warning> warnings) {
  py::list list;
  for (const Warning& warning : warnings) {
    list.append(py::make_tuple(std::string(warning.code), std::string(warning.sentence)));
  }
  return list;
}

py::object kav_error_object(const RunFailure& failure, const Warning& hint) {
  const engine::FailureParts parts = engine::failure_parts(failure);
  engine::MemoryOutput block;
  engine::write_failure_lines(block, failure);
  // A message names a file as its bytes are: one that is not UTF-8 comes as
  // Python's file names do.
  const py::str message = file_system_text(std::string(parts.message.view()));
  py::object instance = py::reinterpret_borrow<py::object>(kav_error_type)(message);
  instance.attr("warnings") = warning_list({&hint, hint.code.empty() ? 0u : 1u});
  instance.attr("code") = parts.code;
  instance.attr("status") = parts.status;
  instance.attr("message") = message;
  instance.attr("block") = file_system_text(block.text());
  instance.attr("class_text") = std::string(parts.class_text);
  instance.attr("kind") = kind_name(parts.kind);
  // kav.analyse_many names the series that failed here; None elsewhere.
  instance.attr("source") = py::none();
  return instance;
}

void register_kav_error(py::module_& module) {
  kav_error_type = PyErr_NewExceptionWithDoc(
      "kav.KavError",
      "A failure of the program, with the block that kav prints for it. A ValueError: the input\n"
      "is what failed, so `except ValueError` catches it as well as `except kav.KavError`.\n\n"
      "Attributes: code (the Error Code, 0 for a refused series, whose block shows none), status (the "
      "failure class\n"
      "shown as Status, 0 where the block shows none), message (the text after '? Error: '),\n"
      "block (the whole block, CR LF line ends), class_text ('File not found', ... or ''),\n"
      "kind ('io', 'arithmetic' or 'refusal'), warnings (a list of (code, sentence): ('peak', ...)\n"
      "when a series without a level set has a peak instead of a dip, else empty). In the results\n"
      "of kav.analyse_many, source names the series that failed (None elsewhere).",
      PyExc_ValueError, nullptr);
  module.add_object("KavError", py::handle(kav_error_type));
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const HintedFailure& hinted) {
      const py::object instance = kav_error_object(hinted.failure, hinted.hint);
      PyErr_SetObject(kav_error_type, instance.ptr());
    } catch (const RunFailure& run_failure) {
      const py::object instance = kav_error_object(run_failure);
      PyErr_SetObject(kav_error_type, instance.ptr());
    }
  });
}

}  // namespace kav::python
