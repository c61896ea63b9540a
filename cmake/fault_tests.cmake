# SPDX-License-Identifier: MIT
# Fault tests of the whole program that need more than a scratch folder (another user,
# resource limits, unusable console streams, hard links): one CTest test per
# case of tests/faults/run_fault_tests.sh. A case that cannot be set up on
# this machine exits 77 and is reported as skipped; where that is known when
# the build is configured, it is listed as skipped with the reason instead.
include(${CMAKE_CURRENT_LIST_DIR}/skipped_test.cmake)
if(KAV_BUILD_TESTS)
  enable_testing()
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tests/faults/run_fault_tests.sh --list
    OUTPUT_VARIABLE KAV_FAULT_CASES OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(KAV_FAULT_CASES)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/faults/run_fault_tests.sh)
  # A sanitizer reserves its shadow memory: no address-space limit lets the
  # program run, which the command-line case needs. Known now, so listed with
  # its reason (a skip at run time shows none).
  if(KAV_SANITIZE)
    list(REMOVE_ITEM KAV_FAULT_CASES huge_command_line)
    kav_skipped_test(faults.huge_command_line
      "a sanitizer build does not run under an address-space limit")
  endif()
  # The full file system is a small tmpfs mounted in a private mount
  # namespace, which not every machine can make (a user without user
  # namespaces, a chroot whose / is not a mount point). Tried now, the same
  # way, so that the case is listed with that reason where it cannot run.
  execute_process(COMMAND id -u OUTPUT_VARIABLE KAV_USER_ID OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(KAV_PRIVATE_NAMESPACE unshare --mount --propagation private)
  if(NOT KAV_USER_ID STREQUAL "0")
    list(APPEND KAV_PRIVATE_NAMESPACE --map-root-user)
  endif()
  set(KAV_MOUNT_PROBE ${CMAKE_CURRENT_BINARY_DIR}/fault_tests_mount_probe)
  file(MAKE_DIRECTORY ${KAV_MOUNT_PROBE})
  execute_process(COMMAND ${KAV_PRIVATE_NAMESPACE} sh -c "mount -t tmpfs -o size=64k tmpfs '${KAV_MOUNT_PROBE}'"
    RESULT_VARIABLE KAV_NO_PRIVATE_MOUNT OUTPUT_QUIET ERROR_QUIET)
  if(KAV_NO_PRIVATE_MOUNT)
    list(REMOVE_ITEM KAV_FAULT_CASES full_filesystem)
    kav_skipped_test(faults.full_filesystem
      "cannot mount a small tmpfs in a private mount namespace here (unshare --mount)")
  endif()
  # Links that another user plants need root, to act as both users.
  execute_process(COMMAND setpriv --reuid=nobody --regid=nogroup --clear-groups true
    RESULT_VARIABLE KAV_NO_SETPRIV OUTPUT_QUIET ERROR_QUIET)
  if(NOT KAV_USER_ID STREQUAL "0" OR KAV_NO_SETPRIV)
    list(REMOVE_ITEM KAV_FAULT_CASES planted_links)
    kav_skipped_test(faults.planted_links
      "needs root and setpriv (util-linux), to plant links as the user nobody")
  endif()
  foreach(fault_case ${KAV_FAULT_CASES})
    add_test(NAME faults.${fault_case}
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/faults/run_fault_tests.sh $<TARGET_FILE:kav> ${fault_case})
    set_tests_properties(faults.${fault_case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()

# The helper that stops the program at the moment its output file is flushed,
# preloaded by the fault test of interrupted runs. It runs inside every build
# of the program, so it is built plain: no sanitizer, no fuzzer runtime.
if(KAV_BUILD_TESTS)
  add_library(kav_stop_at_fsync MODULE ${PROJECT_SOURCE_DIR}/tests/faults/stop_at_fsync.cpp)
  set_target_properties(kav_stop_at_fsync PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
  target_link_libraries(kav_stop_at_fsync PRIVATE ${CMAKE_DL_LIBS})
  foreach(fault_case ${KAV_FAULT_CASES})
    set_property(TEST faults.${fault_case} APPEND PROPERTY ENVIRONMENT
      KAV_STOP_AT_FSYNC=$<TARGET_FILE:kav_stop_at_fsync> KAV_PLOT=$<TARGET_FILE:kav-plot>
      KAV_SHARED_RUNTIME=$<TARGET_FILE:kav_shared_runtime>)
  endforeach()
endif()

# The attacks and interruptions that all four programs meet
# (tests/faults/run_reliability_tests.sh), one CTest test per case.
if(KAV_BUILD_TESTS)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tests/faults/run_reliability_tests.sh --list
    OUTPUT_VARIABLE KAV_RELIABILITY_CASES OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(KAV_RELIABILITY_CASES)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/faults/run_reliability_tests.sh)
  # What a case needs of the machine, tried now (setpriv above), so that a
  # case that cannot run is listed as skipped with its reason.
  if(NOT KAV_USER_ID STREQUAL "0" OR KAV_NO_SETPRIV)
    list(REMOVE_ITEM KAV_RELIABILITY_CASES planted_paths batch_thread_limits)
    kav_skipped_test(reliability.planted_paths
      "needs root and setpriv (util-linux), to plant files as the user nobody")
    kav_skipped_test(reliability.batch_thread_limits
      "needs root and setpriv (util-linux), to run as the user nobody, whom the limit on processes holds")
  endif()
  execute_process(COMMAND strace -o /dev/null -e inject=syncfs:error=EIO true
    RESULT_VARIABLE KAV_NO_STRACE_INJECTION OUTPUT_QUIET ERROR_QUIET)
  if(KAV_NO_STRACE_INJECTION)
    list(REMOVE_ITEM KAV_RELIABILITY_CASES batch_flush_failure batch_signal_at_the_end every_call_fails)
    kav_skipped_test(reliability.batch_flush_failure
      "strace with fault injection is needed, Debian package strace")
    kav_skipped_test(reliability.batch_signal_at_the_end
      "strace with fault injection is needed, Debian package strace")
    kav_skipped_test(reliability.every_call_fails
      "strace with fault injection is needed, Debian package strace")
  elseif(KAV_SANITIZE OR KAV_FUZZ)
    # The sanitizers' runtime makes system calls of its own (writes into a
    # pipe to probe memory) and ends the process when one of them fails.
    list(REMOVE_ITEM KAV_RELIABILITY_CASES every_call_fails)
    kav_skipped_test(reliability.every_call_fails
      "a sanitizer build's runtime takes the injected failures of its own system calls")
  endif()
  execute_process(COMMAND env --default-signal=INT true RESULT_VARIABLE KAV_NO_DEFAULT_SIGNAL
    OUTPUT_QUIET ERROR_QUIET)
  if(KAV_NO_DEFAULT_SIGNAL)
    list(REMOVE_ITEM KAV_RELIABILITY_CASES batch_interrupted_rows)
    kav_skipped_test(reliability.batch_interrupted_rows
      "env --default-signal (coreutils 8.31) is needed: a run in the background starts with SIGINT ignored")
  endif()
  foreach(reliability_case ${KAV_RELIABILITY_CASES})
    add_test(NAME reliability.${reliability_case}
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/faults/run_reliability_tests.sh ${PROJECT_BINARY_DIR}
        ${reliability_case})
    set_tests_properties(reliability.${reliability_case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
      ENVIRONMENT KAV_STOP_AT_FSYNC=$<TARGET_FILE:kav_stop_at_fsync>)
  endforeach()
endif()
