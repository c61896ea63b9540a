# SPDX-License-Identifier: MIT
# kav-plot: draws the analysis of a series file as an SVG picture. The picture
# itself is the library's (src/picture, through the engine); kav-plot's own
# parts (its command line and its run) are a library of their own so that the
# unit tests can check them.
include_guard(GLOBAL)

file(GLOB KAV_PLOT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/plot/*.cpp)
list(FILTER KAV_PLOT_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(kav_plot_library STATIC ${KAV_PLOT_SOURCES})
target_link_libraries(kav_plot_library PUBLIC kav_library)

add_executable(kav-plot ${PROJECT_SOURCE_DIR}/src/plot/main.cpp)
target_link_libraries(kav-plot PRIVATE kav_plot_library)

if(KAV_BUILD_TESTS)
  enable_testing()

  set(KAV_PLOT_TEST_SCRIPTS ${PROJECT_SOURCE_DIR}/tests/plot)
  # Every example drawn and checked as XML; the pictures in docs/ up to date.
  find_program(KAV_XMLLINT xmllint)
  if(KAV_XMLLINT)
    add_test(NAME plot.examples
      COMMAND bash ${KAV_PLOT_TEST_SCRIPTS}/check_examples.sh $<TARGET_FILE:kav-plot> ${PROJECT_SOURCE_DIR}/examples
        ${PROJECT_SOURCE_DIR}/docs)
    set_tests_properties(plot.examples PROPERTIES SKIP_RETURN_CODE 77)
  else()
    kav_skipped_test(plot.examples "xmllint is not installed, Debian package libxml2-utils")
  endif()
  # The failures: each prints its block, exits 1 and leaves no file behind.
  add_test(NAME plot.failures
    COMMAND bash ${KAV_PLOT_TEST_SCRIPTS}/check_failures.sh $<TARGET_FILE:kav-plot> ${PROJECT_SOURCE_DIR}/examples)
  # Pictures rendered to PNG and checked by their pixels.
  find_program(KAV_SVG_RENDERER NAMES rsvg-convert chromium chromium-browser)
  # Not KAV_PYTHON, the option of the Python module (cmake/python.cmake).
  find_program(KAV_CHECK_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KAV_CHECK_PYTHON NAMES python3)
  if(KAV_SVG_RENDERER AND KAV_CHECK_PYTHON)
    add_test(NAME plot.render_png
      COMMAND bash ${KAV_PLOT_TEST_SCRIPTS}/render_png.sh $<TARGET_FILE:kav-plot> ${PROJECT_SOURCE_DIR}/examples)
    set_tests_properties(plot.render_png PROPERTIES SKIP_RETURN_CODE 77)
  elseif(KAV_CHECK_PYTHON)
    kav_skipped_test(plot.render_png "no SVG renderer: Debian package librsvg2-bin (rsvg-convert) or chromium")
  else()
    kav_skipped_test(plot.render_png "python3 is not installed: the rendered pixels cannot be checked")
  endif()
endif()
