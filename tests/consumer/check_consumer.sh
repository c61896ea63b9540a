#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, then builds and runs the README's
# examples against it, as written there: "Use from C++" (its CMakeLists.txt
# with find_package(kav) and kav::kav, and its dip.cpp, also built through
# pkg-config) and "Use from Python" with that prefix on the module path.
# Usage: check_consumer.sh BUILD SOURCE [PYTHON PYTHON_DIR]
# KAV_CONSUMER_FLAGS: further compiler and linker flags of the consumers (the
# sanitizers, for a library built with them).
set -euo pipefail
build=$1
source=$2
python=${3:-}
python_dir=${4:-}
flags=${KAV_CONSUMER_FLAGS:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

# The first ```LANGUAGE block after the README heading "## SECTION".
example() { bash "$source/tests/consumer/readme_example.sh" "$source/README.md" "$1" "$2"; }

cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$prefix/consumer" "$prefix/run/examples"
example "Use from C++" cmake >"$prefix/consumer/CMakeLists.txt"
example "Use from C++" cpp >"$prefix/consumer/dip.cpp"
example "Use from Python" python >"$prefix/run/example.py"
for part in CMakeLists.txt dip.cpp; do
  [ -s "$prefix/consumer/$part" ] || { echo "README: no $part example under 'Use from C++'"; exit 1; }
done
cp "$source/examples/nine_pairs.dat" "$prefix/run/examples/"
expected="To = 5.00117, within the bound 0.0192509"

echo "== find_package(kav CONFIG REQUIRED) and kav::kav"
cmake -S "$prefix/consumer" -B "$prefix/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$prefix/consumer/build" >/dev/null
got=$("$prefix/consumer/build/dip" "$source/examples/nine_pairs.dat")
[ "$got" = "$expected" ] || { echo "C++ example printed '$got', expected '$expected'"; exit 1; }
# A failure comes back as kav's block.
if "$prefix/consumer/build/dip" "$prefix/missing.dat" >"$prefix/block"; then echo "a missing file was read"; exit 1; fi
grep -q "^? Error: File not found error in file $prefix/missing.dat" "$prefix/block"

if command -v pkg-config >/dev/null 2>&1; then
  echo "== pkg-config kav"
  package=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kav)
  # shellcheck disable=SC2086
  c++ -std=c++20 $flags "$prefix/consumer/dip.cpp" $package -o "$prefix/dip-pc"
  got=$("$prefix/dip-pc" "$source/examples/nine_pairs.dat")
  [ "$got" = "$expected" ] || { echo "pkg-config consumer printed '$got'"; exit 1; }
fi

if [ -n "$python" ]; then
  echo "== import kav from $prefix/$python_dir"
  [ -s "$prefix/run/example.py" ] || { echo "README: no example under 'Use from Python'"; exit 1; }
  if ! "$python" -c "import matplotlib" 2>/dev/null; then
    # Without matplotlib (Debian package python3-matplotlib): the lines up to the plot.
    grep -v 'plt\.' "$prefix/run/example.py" | sed 's/, matplotlib.pyplot as plt//' >"$prefix/run/no_plot.py"
    mv "$prefix/run/no_plot.py" "$prefix/run/example.py"
  fi
  got=$(cd "$prefix/run" && MPLBACKEND=Agg PYTHONPATH="$prefix/$python_dir" "$python" example.py)
  [ "$got" = "To = 5.001171, within the bound |e(To)| = 0.01925" ] || { echo "Python example printed '$got'"; exit 1; }
fi
echo "the README's examples built and ran against $prefix"
