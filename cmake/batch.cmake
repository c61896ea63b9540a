# SPDX-License-Identifier: MIT
# kav-batch: analyses many series files unattended and prints one table of
# the results. Its parts are a library of their own so that the unit tests
# can check them.
include_guard(GLOBAL)

find_package(Threads REQUIRED)
file(GLOB KAV_BATCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/batch/*.cpp)
list(FILTER KAV_BATCH_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(kav_batch_library STATIC ${KAV_BATCH_SOURCES})
target_link_libraries(kav_batch_library PUBLIC kav_library Threads::Threads)

add_executable(kav-batch ${PROJECT_SOURCE_DIR}/src/batch/main.cpp)
target_link_libraries(kav-batch PRIVATE kav_batch_library)
target_compile_definitions(kav-batch PRIVATE KAV_VERSION="${PROJECT_VERSION}")
if(KAV_STATIC AND NOT KAV_SANITIZE AND NOT KAV_FUZZ)
  target_link_options(kav-batch PRIVATE -static-libstdc++ -static-libgcc)
endif()

include(GNUInstallDirs)
install(TARGETS kav-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav-batch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(KAV_BUILD_TESTS)
  enable_testing()
  find_program(KAV_CHECK_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KAV_CHECK_PYTHON NAMES python3)
  # The progress line needs a pseudo-terminal, which a machine or chroot
  # without /dev/pts cannot open: known now, it is listed with that reason (a
  # case that finds none at run time exits 77, skipped without one).
  if(KAV_CHECK_PYTHON)
    execute_process(COMMAND ${KAV_CHECK_PYTHON} -c "import pty; pty.openpty()"
      RESULT_VARIABLE KAV_NO_PSEUDO_TERMINAL OUTPUT_QUIET ERROR_QUIET)
  endif()
  # Each batch checked row by row against kav's own runs of its series.
  foreach(batch_case mixed formats files_from reports usage progress assessment orders ring)
    if(KAV_CHECK_PYTHON AND batch_case STREQUAL progress AND KAV_NO_PSEUDO_TERMINAL)
      kav_skipped_test(batch.progress "no pseudo-terminal can be opened here: is /dev/pts mounted?")
    elseif(KAV_CHECK_PYTHON)
      add_test(NAME batch.${batch_case}
        COMMAND ${KAV_CHECK_PYTHON} ${PROJECT_SOURCE_DIR}/tests/batch/check_batch.py $<TARGET_FILE:kav>
          $<TARGET_FILE:kav-batch> ${PROJECT_SOURCE_DIR}/examples ${batch_case})
      set_tests_properties(batch.${batch_case} PROPERTIES SKIP_RETURN_CODE 77)
    else()
      kav_skipped_test(batch.${batch_case} "Python 3 is not installed, Debian package python3")
    endif()
  endforeach()
endif()

if(KAV_BUILD_TESTS)
  find_package(GTest QUIET)
  if(GTest_FOUND)
    include(GoogleTest)
    file(GLOB KAV_BATCH_UNIT_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/batch/unit/*.cpp)
    add_executable(kav_batch_tests ${KAV_BATCH_UNIT_TESTS} ${PROJECT_SOURCE_DIR}/tests/support/locale_leak_suppression.cpp)
    target_link_libraries(kav_batch_tests PRIVATE kav_batch_library GTest::gtest GTest::gtest_main)
    target_include_directories(kav_batch_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(kav_batch_tests PRIVATE KAV_COMMA_LOCALE_FOLDER="${PROJECT_BINARY_DIR}/test_locales")
    gtest_discover_tests(kav_batch_tests DISCOVERY_TIMEOUT 60)
  else()
    kav_skipped_test(batch.unit "GoogleTest is not installed, Debian package libgtest-dev")
  endif()
endif()
