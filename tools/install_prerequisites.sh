#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, testing or the CI of KAV need,
# and only those that are missing. It says what it installs and why.
#
# Usage: tools/install_prerequisites.sh [run|test|ci|list]
#   run   what building and running kav needs (the default)
#   test  run, and what the test suite, the README's examples (the Python
#         ones too) and the benchmark need
#   ci    test, and the tools that .ci/run uses (clang, libFuzzer, valgrind,
#         numpy, scipy and matplotlib for the accuracy study, dpkg-dev and
#         debootstrap for the Debian package)
#   list  prints every prerequisite (mode, package, why), installs nothing
#
# The README's table of packages lists the same (a test holds it to that).
#
# Runs apt-get as root, or through sudo for another user. Exits 0 when
# everything is there afterwards, 1 when something could not be installed,
# 2 on a usage error.
set -euo pipefail

mode=${1:-run}
case "$mode" in
  run) level=1 ;;
  test) level=2 ;;
  ci) level=3 ;;
  list) level=0 ;;
  -h | --help) sed -n '/^# Usage:/,/^#$/{/^#$/d;s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"; exit 0 ;;
  *) echo "install_prerequisites: unknown mode '$mode' (run, test, ci or list)" >&2; exit 2 ;;
esac

# How a prerequisite is recognised as present.
has_command() { command -v "$1" >/dev/null 2>&1; }
has_package() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
# clang's libFuzzer runtime, wherever this clang keeps it: a fuzz target must link.
has_fuzzer_runtime() {
  has_command clang++ || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    > "$probe/probe.cpp"
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local status=$?
  rm -rf "$probe"
  return $status
}

# The prerequisites: the least mode that needs it, the Debian package, why,
# and the check that finds it already there.
missing=()
need() {
  local least=$1 package=$2 why=$3
  shift 3
  if [ "$level" = 0 ]; then
    local modes=(- run test ci)
    printf '%s\t%s\t%s\n' "${modes[$least]}" "$package" "$why"
    return 0
  fi
  [ "$level" -ge "$least" ] || return 0
  # Named twice (needed for two reasons): installed once.
  local known
  for known in "${missing[@]}"; do [ "$known" != "$package" ] || return 0; done
  "$@" && return 0
  missing+=("$package")
  echo "install_prerequisites: $package: $why"
}
need 1 cmake "configures the build (3.20 or later)" has_command cmake
need 1 g++ "the C++20 compiler" has_command g++
need 1 make "runs the build that CMake generates" has_command make
need 1 zlib1g-dev "zlib, with which kav-import and the Python module read gzip-compressed tables" has_package zlib1g-dev
need 2 libgtest-dev "GoogleTest, for the unit tables and the allocation test" has_package libgtest-dev
need 2 libxml2-utils "xmllint, which checks kav-plot's pictures" has_command xmllint
need 2 librsvg2-bin "rsvg-convert, which renders kav-plot's pictures for the pixel checks" has_command rsvg-convert
need 2 python3 "reads the pixels of the rendered pictures; checks kav-batch's tables against kav" has_command python3
need 2 python3-dev "the Python headers that the kav module is built against" has_package python3-dev
need 2 python3-numpy "numpy, for the kav Python module and its tests" has_package python3-numpy
need 2 python3-pybind11 "pybind11, which binds the kav Python module" has_package python3-pybind11
need 2 python3-pytest "pytest, which runs the Python module's tests" has_package python3-pytest
need 2 python3-venv "the venvs of the test of pip install . and pip wheel ." has_package python3-venv
need 2 python3-pandas "pandas, for kav.table's DataFrames and a DataFrame into kav.analyse_many" has_package python3-pandas
need 2 python3-matplotlib "matplotlib, which kav.plot and the README's Python example draw with" has_package python3-matplotlib
need 2 python3-nbclient "runs the example notebook (docs/kav_in_a_notebook.ipynb) from top to bottom" has_package python3-nbclient
need 2 python3-ipykernel "the Python kernel that runs the example notebook" has_package python3-ipykernel
need 2 mypy "stubtest, which checks the typing stubs of the kav Python module against the module" has_package mypy
need 2 python3-dask "dask, for kav.dask.table and its test on a local cluster" has_package python3-dask
need 2 python3-distributed "dask's distributed scheduler: the local cluster of processes of the kav.dask test" has_package python3-distributed
need 2 locales "the locale sources from which the locale tests generate a decimal-comma locale" has_package locales
need 2 man-db "man, which reads the manual pages from the checkout (man -l man/kav.1) and checks them" has_command man
need 2 libbenchmark-dev "Google Benchmark, for the benchmark build/bench/kav_bench" has_package libbenchmark-dev
need 3 clang "the compiler of the fuzz targets" has_command clang++
need 3 libclang-rt-dev "clang's libFuzzer runtime" has_fuzzer_runtime
need 3 valgrind "runs whole runs of the program under valgrind" has_command valgrind
need 3 strace "checks which reports kav-batch flushes to disk and injects system-call failures" has_command strace
need 3 python3-numpy "numpy for the accuracy study (tools/accuracy/study.py)" has_package python3-numpy
need 3 python3-scipy "scipy's curve_fit, a peer in the accuracy study" has_package python3-scipy
need 3 python3-matplotlib "the accuracy study's plots" has_package python3-matplotlib
need 3 dpkg-dev "dpkg-shlibdeps, which gives the Debian package its library dependencies" has_command dpkg-shlibdeps
need 3 debootstrap "the fresh Debian 12 that the Debian package is tested in" has_package debootstrap

[ "$level" != 0 ] || exit 0
if [ ${#missing[@]} -eq 0 ]; then
  echo "install_prerequisites: everything for '$mode' is installed"
  exit 0
fi

if ! has_command apt-get; then
  echo "install_prerequisites: no apt-get here: install ${missing[*]} (Debian names) by hand" >&2
  exit 1
fi
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! has_command sudo; then
    echo "install_prerequisites: run as root, or install sudo, to install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "install_prerequisites: installing ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "install_prerequisites: apt-get could not install ${missing[*]}" >&2
  exit 1
fi
echo "install_prerequisites: installed ${missing[*]}"
