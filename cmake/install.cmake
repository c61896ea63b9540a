# SPDX-License-Identifier: MIT
# cmake --install BUILD --prefix PREFIX: the programs, their manual pages, and
# the example series that the manual pages use (PREFIX/share/kav/examples);
# the library (header kav/kav.h, libkav.a, a CMake package configuration for
# find_package(kav CONFIG) with the target kav::kav, and kav.pc for
# pkg-config); the Python package where it is built, in the folder of
# PREFIX that the Python it was built for searches; and the licence,
# PREFIX/share/doc/kav/copyright.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS kav kav-plot kav-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav.1 ${PROJECT_SOURCE_DIR}/man/kav-plot.1
  ${PROJECT_SOURCE_DIR}/man/kav-import.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
file(GLOB KAV_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.dat)
install(FILES ${KAV_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kav/examples)

set_target_properties(kav_library PROPERTIES EXPORT_NAME kav)
install(TARGETS kav_library EXPORT kavTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kav/kav.h ${PROJECT_SOURCE_DIR}/include/kav/assessment.h
  ${PROJECT_SOURCE_DIR}/include/kav/types.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kav)
set(KAV_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kav)
install(EXPORT kavTargets NAMESPACE kav:: DESTINATION ${KAV_CMAKE_INSTALL_DIR})
file(WRITE ${PROJECT_BINARY_DIR}/kavConfig.cmake
  "# kav: find_package(kav CONFIG REQUIRED), then link kav::kav.\n"
  "include(\${CMAKE_CURRENT_LIST_DIR}/kavTargets.cmake)\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kavConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kavConfig.cmake ${PROJECT_BINARY_DIR}/kavConfigVersion.cmake
  DESTINATION ${KAV_CMAKE_INSTALL_DIR})
file(WRITE ${PROJECT_BINARY_DIR}/kav.pc.in
  "prefix=@CMAKE_INSTALL_PREFIX@\n"
  "includedir=\${prefix}/@CMAKE_INSTALL_INCLUDEDIR@\n"
  "libdir=\${prefix}/@CMAKE_INSTALL_LIBDIR@\n\n"
  "Name: kav\n"
  "Description: KAV's analysis of a sampled signal's minimum, as a C++20 library\n"
  "Version: @PROJECT_VERSION@\n"
  "Cflags: -I\${includedir}\n"
  "Libs: -L\${libdir} -lkav\n"
  # What libkav.a takes from beyond the C and C++ runtimes: the maths library
  # and threads (std::call_once, std::mutex).
  "Libs.private: -lm -pthread\n")
# The prefix is the one given to cmake --install. Each prefix gets a kav.pc
# of its own in the build folder, so that installs into several prefixes at
# once (as the install tests do) never write the same file.
install(CODE "
  set(CMAKE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  string(MD5 kav_prefix_hash \"\${CMAKE_INSTALL_PREFIX}\")
  set(kav_pc \"${PROJECT_BINARY_DIR}/pkgconfig-\${kav_prefix_hash}/kav.pc\")
  configure_file(\"${PROJECT_BINARY_DIR}/kav.pc.in\" \"\${kav_pc}\" @ONLY)
  file(INSTALL \"\${kav_pc}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")

if(TARGET kav_python)
  # The folder of the prefix where the interpreter's default scheme puts
  # modules: lib/python3.X/dist-packages for Debian's Python (on its path for
  # the prefix /usr/local), lib/python3.X/site-packages elsewhere. For
  # Debian's Python and the prefix /usr (its own packages', the Debian
  # package's) the folder of its system scheme instead,
  # lib/python3/dist-packages: /usr/lib/python3.X/dist-packages is not on its
  # path.
  execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c
    "import sysconfig; p = sysconfig.get_path('platlib', vars={'platbase': '@', 'base': '@'}); print(p.replace('@/local/', '').replace('@/', ''))"
    OUTPUT_VARIABLE KAV_PYTHON_SITE OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c
    "import sysconfig; s = 'deb_system'; print(sysconfig.get_path('platlib', s, vars={'platbase': '@'}).replace('@/', '') if s in sysconfig.get_scheme_names() else '')"
    OUTPUT_VARIABLE KAV_PYTHON_SYSTEM_SITE OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(KAV_PYTHON_INSTALL_DIR "" CACHE STRING
    "Where under the prefix the Python module goes (empty: the interpreter's folder for the prefix)")
  # (A build folder configured before keeps the default folder in its cache.)
  if(KAV_PYTHON_INSTALL_DIR STREQUAL "" OR KAV_PYTHON_INSTALL_DIR STREQUAL KAV_PYTHON_SITE)
    set(KAV_PYTHON_PREFIX_DIR ${KAV_PYTHON_SITE})
    set(KAV_PYTHON_SYSTEM_DIR_FOR_USR "${KAV_PYTHON_SYSTEM_SITE}")
  else()
    set(KAV_PYTHON_PREFIX_DIR ${KAV_PYTHON_INSTALL_DIR})
    set(KAV_PYTHON_SYSTEM_DIR_FOR_USR "")
  endif()
  # The package folder as the build makes it: the compiled module, the Python
  # files, the stubs and py.typed; the folder chosen by the prefix given to
  # cmake --install (or cpack's, /usr).
  install(CODE "
    set(kav_python_dir \"${KAV_PYTHON_PREFIX_DIR}\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" AND NOT \"${KAV_PYTHON_SYSTEM_DIR_FOR_USR}\" STREQUAL \"\")
      set(kav_python_dir \"${KAV_PYTHON_SYSTEM_DIR_FOR_USR}\")
    endif()
    file(INSTALL \"${KAV_PYTHON_PACKAGE_DIR}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${kav_python_dir}\"
      USE_SOURCE_PERMISSIONS PATTERN __pycache__ EXCLUDE)
  ")
endif()

if(KAV_BUILD_TESTS)
  enable_testing()
  add_test(NAME install.layout COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh ${PROJECT_BINARY_DIR})
  # The README's examples against an installed prefix.
  if(TARGET kav_python)
    set(KAV_CONSUMER_PYTHON ${KAV_PYTHON_EXECUTABLE} ${KAV_PYTHON_PREFIX_DIR})
  endif()
  add_test(NAME install.readme_examples
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/consumer/check_consumer.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
      ${KAV_CONSUMER_PYTHON})
  set_tests_properties(install.readme_examples PROPERTIES TIMEOUT 300)
  # Both install from this build folder, which cmake --install also writes
  # (its manifest): one at a time.
  set_tests_properties(install.layout install.readme_examples PROPERTIES RESOURCE_LOCK kav_build_install)
  if(KAV_SANITIZE)
    # A library built with the sanitizers links only into programs that have their runtimes.
    set_tests_properties(install.readme_examples PROPERTIES ENVIRONMENT "KAV_CONSUMER_FLAGS=-fsanitize=address,undefined")
  endif()
endif()

if(KAV_BUILD_TESTS)
  # The README's table of packages in step with tools/install_prerequisites.sh.
  add_test(NAME readme.prerequisites
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_readme_prerequisites.sh ${PROJECT_SOURCE_DIR})
  # The manual pages format without a warning, as man -l reads them.
  find_program(KAV_MAN man)
  if(KAV_MAN)
    add_test(NAME man.pages COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_man_pages.sh ${PROJECT_SOURCE_DIR})
  else()
    kav_skipped_test(man.pages "man is not installed, Debian package man-db")
  endif()
endif()
