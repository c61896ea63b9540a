# SPDX-License-Identifier: MIT
# Memory and resources of whole runs in process: no allocation that grows
# with the points or lines of a series (a counting operator new), every file
# descriptor closed on every way a run ends; and, where valgrind is
# installed, the program itself clean under valgrind.
include(${CMAKE_CURRENT_LIST_DIR}/skipped_test.cmake)

if(KAV_BUILD_TESTS)
  enable_testing()
  find_package(GTest QUIET)
endif()
if(KAV_BUILD_TESTS AND NOT GTest_FOUND)
  kav_skipped_test(alloc.whole_runs "GoogleTest is not installed, Debian package libgtest-dev")
elseif(KAV_BUILD_TESTS)
  add_executable(kav_alloc_test
    ${PROJECT_SOURCE_DIR}/tests/alloc/count_allocations.cpp
    ${PROJECT_SOURCE_DIR}/tests/alloc/count_descriptors.cpp
    ${PROJECT_SOURCE_DIR}/tests/alloc/in_process_run.cpp)
  target_link_libraries(kav_alloc_test PRIVATE kav_dialog GTest::gtest_main)
  target_include_directories(kav_alloc_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(kav_alloc_test PRIVATE KAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME alloc.whole_runs COMMAND kav_alloc_test)
endif()

if(KAV_BUILD_TESTS)
  # valgrind cannot run a program built with the address sanitizer.
  find_program(KAV_VALGRIND valgrind)
  if(KAV_VALGRIND AND NOT KAV_SANITIZE)
    # On the shared runtimes: memcheck cannot follow a static C library.
    add_test(NAME valgrind.whole_runs
      COMMAND bash ${PROJECT_SOURCE_DIR}/tools/valgrind_run.sh $<TARGET_FILE:kav_shared_runtime>)
    set_tests_properties(valgrind.whole_runs PROPERTIES TIMEOUT 600)
  elseif(NOT KAV_SANITIZE)
    kav_skipped_test(valgrind.whole_runs "valgrind is not installed, Debian package valgrind")
  endif()
endif()
