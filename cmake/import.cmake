# SPDX-License-Identifier: MIT
# kav-import: turns text tables into series files and checks series files.
# Its parts are a library of their own, which the tests below drive end to end.
include_guard(GLOBAL)

file(GLOB KAV_IMPORT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/import/*.cpp)
list(FILTER KAV_IMPORT_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(kav_import_library STATIC ${KAV_IMPORT_SOURCES})
# zlib decompresses gzip tables (src/import/gzip_input.cpp); kav and the
# analysis library need only the standard library.
# A program linked with -static (kav_link_program_statically marks it) takes
# zlib's archive, libz.a, which Debian's zlib1g-dev holds beside libz.so.
find_package(ZLIB REQUIRED)
find_library(KAV_ZLIB_ARCHIVE NAMES libz.a)
if(NOT KAV_ZLIB_ARCHIVE)
  set(KAV_ZLIB_ARCHIVE ZLIB::ZLIB)
endif()
target_link_libraries(kav_import_library PUBLIC kav_library PRIVATE
  $<IF:$<BOOL:$<TARGET_PROPERTY:KAV_LINKED_STATICALLY>>,${KAV_ZLIB_ARCHIVE},ZLIB::ZLIB>)

add_executable(kav-import ${PROJECT_SOURCE_DIR}/src/import/main.cpp)
target_link_libraries(kav-import PRIVATE kav_import_library)
# GCC 12 warns, wrongly, about overlapping copies inside std::string's
# operator+ when a literal is put in front of a temporary string (GCC bug
# 105651); the messages are built that way.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kav_import_library PRIVATE -Wno-restrict)
  target_compile_options(kav-import PRIVATE -Wno-restrict)
endif()

if(KAV_BUILD_TESTS)
  enable_testing()
  # Tables converted (and compared by kav's own summary), tables refused with
  # their line and column, series files checked.
  add_test(NAME import.tables
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/import/check_import.sh $<TARGET_FILE:kav> $<TARGET_FILE:kav-import>)
  # Tables exported as instruments, loggers and pandas write them: each
  # converted to exactly its series file, or refused with exactly its message.
  add_test(NAME import.real_tables
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/import/check_real_tables.sh $<TARGET_FILE:kav-import>)
  # --help, -h and --version of the programs (kav-batch: tests/batch).
  add_test(NAME programs.information_options
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/cli/check_information_options.sh ${PROJECT_VERSION}
      $<TARGET_FILE:kav> $<TARGET_FILE:kav-plot> $<TARGET_FILE:kav-import> $<TARGET_FILE:kav-dips>)
  # Usage errors of the four programs with ESC, BEL and U+202E in their
  # arguments: refused, every control byte shown escaped.
  add_test(NAME programs.usage_errors
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/cli/check_usage_errors.sh
      $<TARGET_FILE:kav> $<TARGET_FILE:kav-plot> $<TARGET_FILE:kav-import> $<TARGET_FILE:kav-batch>)
endif()
