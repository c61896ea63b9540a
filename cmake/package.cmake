# SPDX-License-Identifier: MIT
# cpack -G DEB in a build folder: kav_VERSION_amd64.deb, what cmake --install
# puts into the prefix /usr (the four programs and their manual pages, the
# examples, the library with its headers, CMake package and kav.pc, the
# Python package in /usr/lib/python3/dist-packages, the licence as
# /usr/share/doc/kav/copyright). Its dependencies: the shared libraries its
# programs and Python module link (dpkg-shlibdeps, Debian package dpkg-dev),
# the Python the module was built for, and numpy; man-db recommended, which
# man kav needs. tests/install/check_debian_package.sh installs it into a
# fresh Debian 12.
include_guard(GLOBAL)

set(CPACK_PACKAGE_NAME kav)
set(CPACK_PACKAGE_VENDOR "The KAV developers")
set(CPACK_PACKAGE_CONTACT "The KAV developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Where a sampled, noisy signal has its lowest point, and how well that position is determined")
set(CPACK_PACKAGE_DESCRIPTION
  "KAV reads a text file of (t, x) pairs, resamples the signal on a uniform grid, smooths it, analyses the level sets around the minimum and computes the centroid weight that scatters least, with its variance, error and signal-to-noise ratio. The programs kav, kav-plot, kav-import, kav-batch and kav-dips, the C++ library (kav/kav.h, libkav.a) and the Python module kav.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
# The install rules see the prefix /usr itself (kav.pc names it, the Python
# package finds its folder by it), the package's staging folder as DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS man-db)
if(TARGET kav_python)
  # The compiled module fits only the Python version it was built for.
  execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c
    "import sys; print(f'{sys.version_info[0]}.{sys.version_info[1]}', f'{sys.version_info[0]}.{sys.version_info[1] + 1}')"
    OUTPUT_VARIABLE KAV_PYTHON_VERSIONS OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(KAV_PYTHON_VERSIONS)
  list(GET KAV_PYTHON_VERSIONS 0 KAV_PYTHON_VERSION)
  list(GET KAV_PYTHON_VERSIONS 1 KAV_PYTHON_NEXT_VERSION)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${KAV_PYTHON_VERSION}), python3 (<< ${KAV_PYTHON_NEXT_VERSION}), python3-numpy")
endif()
include(CPack)
