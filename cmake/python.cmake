# SPDX-License-Identifier: MIT
# The Python package `kav` (src/python): the compiled module kav._kav beside
# the package's Python files and typing stubs, in build/python/kav. It builds
# for /usr/bin/python3 unless KAV_PYTHON_EXECUTABLE names another (a pyenv or
# conda Python, a virtual environment: what `pip install .` does, through the
# build backend in src/python/build_backend). Building needs the interpreter's
# headers and pybind11, the interpreter's own or the system's CMake package
# (Debian's python3-pybind11, python3-dev; tools/install_prerequisites.sh test
# installs them); numpy is needed to use the module and to test it. Its pytest
# tests run with the test suite.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/skipped_test.cmake)

option(KAV_PYTHON "Build the Python module where pybind11 is found" ON)
# Set by the build backend: a module that cannot be built is an error, not a skipped part.
option(KAV_PYTHON_REQUIRED "Fail to configure when the Python module cannot be built" OFF)
if(EXISTS /usr/bin/python3)
  set(KAV_PYTHON_DEFAULT /usr/bin/python3)
else()
  set(KAV_PYTHON_DEFAULT python3)
endif()
set(KAV_PYTHON_EXECUTABLE ${KAV_PYTHON_DEFAULT} CACHE FILEPATH "The Python that the module is built for")

set(KAV_PYTHON_MISSING "")
if(NOT KAV_PYTHON)
  set(KAV_PYTHON_MISSING "KAV_PYTHON is off")
elseif(KAV_SANITIZE OR KAV_FUZZ)
  # The interpreter cannot load a module built with the sanitizers.
  set(KAV_PYTHON_MISSING "not in sanitizer or fuzz builds")
else()
  set(Python_EXECUTABLE ${KAV_PYTHON_EXECUTABLE})
  set(PYBIND11_FINDPYTHON ON)
  find_package(Python COMPONENTS Interpreter Development.Module QUIET)
  if(NOT Python_FOUND)
    set(KAV_PYTHON_MISSING "no Python headers for ${KAV_PYTHON_EXECUTABLE} (Debian package python3-dev)")
  else()
    # pybind11 as the interpreter has it installed, else the system's.
    execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c "import pybind11; print(pybind11.get_cmake_dir())"
      OUTPUT_VARIABLE KAV_PYBIND11_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE KAV_PYBIND11_PROBE
      ERROR_QUIET)
    if(KAV_PYBIND11_PROBE EQUAL 0)
      find_package(pybind11 CONFIG QUIET PATHS ${KAV_PYBIND11_DIR} NO_DEFAULT_PATH)
    else()
      find_package(pybind11 CONFIG QUIET)
    endif()
    if(NOT pybind11_FOUND)
      set(KAV_PYTHON_MISSING "pybind11 missing for ${KAV_PYTHON_EXECUTABLE}, Debian package python3-pybind11")
    endif()
  endif()
endif()
if(KAV_PYTHON_REQUIRED AND NOT KAV_PYTHON_MISSING STREQUAL "")
  message(FATAL_ERROR "The Python module cannot be built: ${KAV_PYTHON_MISSING}")
endif()

if(KAV_PYTHON_MISSING STREQUAL "")
  # Without link-time optimisation: the library is linked in as it was built.
  file(GLOB KAV_PYTHON_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/python/*.cpp)
  pybind11_add_module(kav_python MODULE NO_EXTRAS ${KAV_PYTHON_SOURCES})
  # kav.read_table reads tables with kav-import's code.
  set_target_properties(kav_import_library PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(kav_python PRIVATE kav_import_library)
  # kav.find_dips, kav.analyse_dips and kav.fit_period: kav-dips' finding.
  target_link_libraries(kav_python PRIVATE kav_dips_finding)
  # The package: the compiled module kav._kav in the folder of the package's
  # Python files, its stubs and its py.typed.
  set(KAV_PYTHON_DIR ${PROJECT_BINARY_DIR}/python)
  set(KAV_PYTHON_PACKAGE_DIR ${KAV_PYTHON_DIR}/kav)
  set_target_properties(kav_python PROPERTIES OUTPUT_NAME _kav LIBRARY_OUTPUT_DIRECTORY ${KAV_PYTHON_PACKAGE_DIR})
  file(GLOB KAV_PYTHON_PACKAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/python/kav/*)
  list(FILTER KAV_PYTHON_PACKAGE_FILES EXCLUDE REGEX "/__pycache__$")
  foreach(file ${KAV_PYTHON_PACKAGE_FILES})
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${KAV_PYTHON_PACKAGE_DIR}/${name} COPYONLY)
  endforeach()
endif()

if(KAV_BUILD_TESTS)
  enable_testing()
  if(KAV_PYTHON_MISSING STREQUAL "")
    execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c "import numpy, pytest" RESULT_VARIABLE KAV_PYTEST_PROBE
      OUTPUT_QUIET ERROR_QUIET)
    if(KAV_PYTEST_PROBE EQUAL 0)
      add_test(NAME python.module
        COMMAND ${KAV_PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/tests/python)
      set_tests_properties(python.module PROPERTIES ENVIRONMENT
        "PYTHONPATH=${KAV_PYTHON_DIR};KAV_PROGRAM=$<TARGET_FILE:kav>;KAV_BATCH=$<TARGET_FILE:kav-batch>;KAV_DIPS=$<TARGET_FILE:kav-dips>;KAV_PLOT=$<TARGET_FILE:kav-plot>;KAV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
      # pip install ., pip wheel . and the wheel, in venvs, without a package index.
      execute_process(COMMAND /usr/bin/python3 -c "import venv, ensurepip" RESULT_VARIABLE KAV_VENV_PROBE
        OUTPUT_QUIET ERROR_QUIET)
      if(KAV_VENV_PROBE EQUAL 0)
        add_test(NAME python.packaging
          COMMAND bash ${PROJECT_SOURCE_DIR}/tests/python/check_packaging.sh ${PROJECT_SOURCE_DIR} ${KAV_PYTHON_DIR})
        # Two whole builds in venvs, most of the suite's time: labelled, so that
        # ctest -LE slow leaves it out of an everyday run (CI runs it).
        set_tests_properties(python.packaging PROPERTIES TIMEOUT 900 LABELS slow)
      else()
        kav_skipped_test(python.packaging "no venv for /usr/bin/python3, Debian package python3-venv")
      endif()
      # The typing stubs against the package as it imports (mypy's stubtest).
      execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c "import mypy.stubtest" RESULT_VARIABLE KAV_STUBTEST_PROBE
        OUTPUT_QUIET ERROR_QUIET)
      if(KAV_STUBTEST_PROBE EQUAL 0)
        add_test(NAME python.stubs
          COMMAND ${KAV_PYTHON_EXECUTABLE} -m mypy.stubtest kav
            --mypy-config-file ${PROJECT_SOURCE_DIR}/tests/python/stubtest_mypy.ini
            --allowlist ${PROJECT_SOURCE_DIR}/tests/python/stubtest_allowlist.txt)
        set_tests_properties(python.stubs PROPERTIES ENVIRONMENT
          "PYTHONPATH=${KAV_PYTHON_DIR};MYPYPATH=${KAV_PYTHON_DIR};MYPY_CACHE_DIR=${PROJECT_BINARY_DIR}/mypy_cache"
          WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
      else()
        kav_skipped_test(python.stubs "mypy missing for ${KAV_PYTHON_EXECUTABLE}, Debian package mypy")
      endif()
      # The example notebook from top to bottom, showing what its saved copy shows.
      execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c "import nbclient, ipykernel, pandas, matplotlib, dask.dataframe, distributed"
        RESULT_VARIABLE KAV_NOTEBOOK_PROBE OUTPUT_QUIET ERROR_QUIET)
      if(KAV_NOTEBOOK_PROBE EQUAL 0)
        add_test(NAME python.notebook
          COMMAND ${KAV_PYTHON_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/run_notebook.py
            ${PROJECT_SOURCE_DIR}/docs/kav_in_a_notebook.ipynb --check)
        set_tests_properties(python.notebook PROPERTIES ENVIRONMENT "PYTHONPATH=${KAV_PYTHON_DIR}"
          TIMEOUT 600)
      else()
        kav_skipped_test(python.notebook "nbclient, ipykernel, pandas, matplotlib, dask or distributed missing for ${KAV_PYTHON_EXECUTABLE}, Debian packages python3-nbclient python3-ipykernel python3-pandas python3-matplotlib python3-dask python3-distributed")
      endif()
    else()
      kav_skipped_test(python.module "numpy or pytest missing for ${KAV_PYTHON_EXECUTABLE}, Debian packages python3-numpy python3-pytest")
    endif()
  else()
    kav_skipped_test(python.module "${KAV_PYTHON_MISSING}")
  endif()
endif()
