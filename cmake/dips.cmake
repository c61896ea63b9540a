# SPDX-License-Identifier: MIT
# kav-dips: finds every dip of a long record, times each one as kav times its
# window and fits the period. Its parts are a library of their own so that
# the unit tests can check them.
include_guard(GLOBAL)

# Finding the dips, their windows, classes and the period fit need nothing
# but the standard library: the Python module links them alone.
set(KAV_DIPS_FINDING_SOURCES dip_detection depth_classes dip_windows period_fit)
list(TRANSFORM KAV_DIPS_FINDING_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/dips/)
list(TRANSFORM KAV_DIPS_FINDING_SOURCES APPEND .cpp)
add_library(kav_dips_finding STATIC ${KAV_DIPS_FINDING_SOURCES})
target_include_directories(kav_dips_finding PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
set_target_properties(kav_dips_finding PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB KAV_DIPS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/dips/*.cpp)
list(FILTER KAV_DIPS_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
list(REMOVE_ITEM KAV_DIPS_SOURCES ${KAV_DIPS_FINDING_SOURCES})
add_library(kav_dips_library STATIC ${KAV_DIPS_SOURCES})
target_link_libraries(kav_dips_library PUBLIC kav_dips_finding kav_import_library)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kav_dips_library PRIVATE -Wno-restrict)
endif()

add_executable(kav-dips ${PROJECT_SOURCE_DIR}/src/dips/main.cpp)
target_link_libraries(kav-dips PRIVATE kav_dips_library)
if(KAV_STATIC AND NOT KAV_SANITIZE AND NOT KAV_FUZZ)
  target_link_options(kav-dips PRIVATE -static-libstdc++ -static-libgcc)
endif()

include(GNUInstallDirs)
install(TARGETS kav-dips RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav-dips.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(KAV_BUILD_TESTS)
  enable_testing()
  find_package(GTest QUIET)
  if(GTest_FOUND)
    include(GoogleTest)
    file(GLOB KAV_DIPS_UNIT_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/dips/unit/*.cpp)
    add_executable(kav_dips_tests ${KAV_DIPS_UNIT_TESTS})
    target_link_libraries(kav_dips_tests PRIVATE kav_dips_library GTest::gtest GTest::gtest_main)
    target_include_directories(kav_dips_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(kav_dips_tests DISCOVERY_TIMEOUT 60)
  else()
    kav_skipped_test(dips.unit "GoogleTest is not installed, Debian package libgtest-dev")
  endif()
  find_program(KAV_DIPS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(KAV_DIPS_PYTHON)
    # Records of many dips: every dip timed with the bits of kav-import
    # --range followed by kav, refusals near gaps, classes and the period fit.
    add_test(NAME dips.records
      COMMAND ${KAV_DIPS_PYTHON} ${PROJECT_SOURCE_DIR}/tests/dips/check_dips.py $<TARGET_FILE:kav>
        $<TARGET_FILE:kav-import> $<TARGET_FILE:kav-batch> $<TARGET_FILE:kav-dips>)
  else()
    kav_skipped_test(dips.records "Python 3 is not installed, Debian package python3")
  endif()
endif()
