# SPDX-License-Identifier: MIT
# kav_skipped_test(NAME REASON): the stand-in for a test that cannot run on
# this machine. CTest shows nothing of a skipped test's output, so the reason
# is part of the name that it lists as skipped.
include_guard(GLOBAL)

function(kav_skipped_test name reason)
  set(stand_in "${name} (skipped: ${reason})")
  add_test(NAME "${stand_in}" COMMAND ${CMAKE_COMMAND} -E echo "SKIP: ${reason}")
  set_tests_properties("${stand_in}" PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP: ")
endfunction()
