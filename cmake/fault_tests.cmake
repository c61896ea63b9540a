# Fault tests of the whole program that need more than a scratch folder (another user,
# resource limits, unusable console streams, hard links): one CTest test per
# case of tests/faults/run_fault_tests.sh. A case that cannot be set up on
# this machine exits 77 and is reported as skipped.
if(KAV_BUILD_TESTS)
  enable_testing()
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tests/faults/run_fault_tests.sh --list
    OUTPUT_VARIABLE KAV_FAULT_CASES OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(KAV_FAULT_CASES)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/faults/run_fault_tests.sh)
  foreach(fault_case ${KAV_FAULT_CASES})
    add_test(NAME faults.${fault_case}
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/faults/run_fault_tests.sh $<TARGET_FILE:kav> ${fault_case})
    set_tests_properties(faults.${fault_case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()
