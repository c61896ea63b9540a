# The Python module `kav` (src/python), built where Debian's pybind11 and
# numpy are installed for the system Python (python3-pybind11, python3-numpy,
# python3-dev; tools/install_prerequisites.sh test installs them). The
# interpreter is /usr/bin/python3 unless KAV_PYTHON_EXECUTABLE names another:
# a Python of its own on PATH (pyenv, a virtual environment) does not see
# Debian's packages. Its pytest tests run with the test suite.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/skipped_test.cmake)

option(KAV_PYTHON "Build the Python module where pybind11 and numpy are found" ON)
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
  execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c "import numpy, pybind11; print(pybind11.get_cmake_dir())"
    OUTPUT_VARIABLE KAV_PYBIND11_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE KAV_PYTHON_PROBE
    ERROR_QUIET)
  if(NOT KAV_PYTHON_PROBE EQUAL 0)
    set(KAV_PYTHON_MISSING "pybind11 or numpy missing for ${KAV_PYTHON_EXECUTABLE}, Debian packages python3-pybind11 python3-numpy")
  else()
    set(Python_EXECUTABLE ${KAV_PYTHON_EXECUTABLE})
    set(PYBIND11_FINDPYTHON ON)
    find_package(Python COMPONENTS Interpreter Development.Module QUIET)
    if(Python_FOUND)
      find_package(pybind11 CONFIG QUIET PATHS ${KAV_PYBIND11_DIR} NO_DEFAULT_PATH)
    endif()
    if(NOT Python_FOUND OR NOT pybind11_FOUND)
      set(KAV_PYTHON_MISSING "Python headers or pybind11's CMake files missing, Debian packages python3-dev python3-pybind11")
    endif()
  endif()
endif()

if(KAV_PYTHON_MISSING STREQUAL "")
  # Without link-time optimisation: the library is linked in as it was built.
  pybind11_add_module(kav_python MODULE NO_EXTRAS ${PROJECT_SOURCE_DIR}/src/python/kav_module.cpp
    ${PROJECT_SOURCE_DIR}/src/python/time_offset.cpp)
  target_link_libraries(kav_python PRIVATE kav_library)
  # The module is `kav`, in a folder of its own beside its typing stubs.
  set(KAV_PYTHON_DIR ${PROJECT_BINARY_DIR}/python)
  set_target_properties(kav_python PROPERTIES OUTPUT_NAME kav LIBRARY_OUTPUT_DIRECTORY ${KAV_PYTHON_DIR})
  configure_file(${PROJECT_SOURCE_DIR}/src/python/kav.pyi ${KAV_PYTHON_DIR}/kav.pyi COPYONLY)
endif()

if(KAV_BUILD_TESTS)
  enable_testing()
  if(KAV_PYTHON_MISSING STREQUAL "")
    execute_process(COMMAND ${KAV_PYTHON_EXECUTABLE} -c "import pytest" RESULT_VARIABLE KAV_PYTEST_PROBE
      OUTPUT_QUIET ERROR_QUIET)
    if(KAV_PYTEST_PROBE EQUAL 0)
      add_test(NAME python.module
        COMMAND ${KAV_PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/tests/python)
      set_tests_properties(python.module PROPERTIES ENVIRONMENT
        "PYTHONPATH=${KAV_PYTHON_DIR};KAV_PROGRAM=$<TARGET_FILE:kav>;KAV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    else()
      kav_skipped_test(python.module "pytest missing for ${KAV_PYTHON_EXECUTABLE}, Debian package python3-pytest")
    endif()
  else()
    kav_skipped_test(python.module "${KAV_PYTHON_MISSING}")
  endif()
endif()
