#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# pip and the package, as a user meets them, without a package index:
# - a venv of Debian's Python (python3 -m venv --system-site-packages, so that
#   Debian's numpy is seen): `pip install --no-build-isolation .`, then
#   `import kav`, kav.__version__ (the project's version), the licence in the
#   installed metadata (MIT, with LICENSE) and an analysis equal to the build
#   folder's; the package carries py.typed and its stubs;
# - `pip wheel .` (with build isolation: the backend needs nothing from an
#   index), and the wheel installed into a second venv with --no-index;
# - every other python3 on PATH (a pyenv or conda interpreter), into a venv of
#   its own; where it has no numpy, --no-deps (numpy cannot come from an
#   index here), and the analysis is run only when Debian's numpy fits it.
#
# Usage: check_packaging.sh SOURCE-DIR BUILD-PYTHON-DIR
set -u
source_dir=$(cd "$1" && pwd)
built=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
version=$(sed -n 's/^project(kav .*VERSION \([0-9.]*\)).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt"; exit 1; }

# What an installed kav gives for the nine pairs: version, where it is, the
# report's digest; and the files that typing needs.
cat > "$work/probe.py" <<'EOF'
import hashlib, pathlib, sys
import kav
folder = pathlib.Path(kav.__file__).parent
for name in ("py.typed", "__init__.pyi"):
    assert (folder / name).is_file(), name
print(kav.__version__, folder)
if "--analyse" in sys.argv:
    analysis = kav.analyse(*kav.read_series(sys.argv[-1]))
    print(hashlib.sha256(analysis.report().encode()).hexdigest(), analysis.extremum)
EOF
nine="$source_dir/examples/nine_pairs.dat"
expected=$(PYTHONPATH="$built" /usr/bin/python3 "$work/probe.py" --analyse "$nine" | tail -n 1)

# check_install VENV LABEL [--analyse]: the venv's kav is the project's version, from the venv.
check_install() {
  local venv=$1 label=$2 got licence
  got=$(cd "$work" && "$venv/bin/python" "$work/probe.py" "${@:3}" "$nine" 2>&1) || { fail "$label: $got"; return; }
  [ "$(head -n 1 <<< "$got" | cut -d' ' -f1)" = "$version" ] || fail "$label: version '$got', not $version"
  case "$(head -n 1 <<< "$got" | cut -d' ' -f2)" in
    "$venv"/*) ;;
    *) fail "$label: kav imported from outside the venv: $got" ;;
  esac
  # The licence in the installed metadata, and its text beside it.
  licence=$(cd "$work" && "$venv/bin/python" -c 'import importlib.metadata as m; d = m.distribution("kav")
print(d.metadata["License"], any(f.name == "LICENSE" for f in d.files))' 2>&1)
  [ "$licence" = "MIT True" ] || fail "$label: the installed metadata gives the licence '$licence', not MIT with LICENSE"
  if [ "${3:-}" = --analyse ] && [ "$(tail -n 1 <<< "$got")" != "$expected" ]; then
    fail "$label: the analysis differs from the build folder's: $got"
  fi
  local same=""
  [ "${3:-}" = --analyse ] && same=", the same analysis as in the build folder"
  echo "$label: kav $version$same"
}

# pip_in VENV LOG ARGS...: pip in the source tree, its output kept for a failure.
pip_in() {
  local venv=$1 log=$2
  shift 2
  (cd "$source_dir" && "$venv/bin/python" -m pip "$@") > "$log" 2>&1 || { cat "$log"; return 1; }
}

/usr/bin/python3 -m venv --system-site-packages "$work/debian" || { echo "FAIL: no venv (Debian package python3-venv)"; exit 1; }
if pip_in "$work/debian" "$work/install.log" install --no-build-isolation --config-settings build-dir="$work/build-debian" .; then
  check_install "$work/debian" "pip install --no-build-isolation ." --analyse
else
  fail "pip install --no-build-isolation . in a venv of /usr/bin/python3"
fi

# pip install -e . is refused with the reason, and leaves nothing: no kav in
# the venv, no egg-info in the source tree.
if (cd "$source_dir" && "$work/debian/bin/python" -m pip install --no-build-isolation -e .) > "$work/editable.log" 2>&1; then
  fail "pip install -e . succeeded"
elif ! grep -q "kav does not install in editable mode" "$work/editable.log"; then
  cat "$work/editable.log"
  fail "pip install -e . failed without saying why"
elif [ -n "$(find "$source_dir/src" -maxdepth 1 -name '*.egg-info')" ] ||
     "$work/debian/bin/python" -m pip show kav 2>/dev/null | grep -q "Location: .*$source_dir"; then
  fail "pip install -e . left an egg-info or an editable kav"
else
  echo "pip install -e .: refused, saying why"
fi

if pip_in "$work/debian" "$work/wheel.log" wheel --no-deps --config-settings build-dir="$work/build-debian" -w "$work/dist" .; then
  /usr/bin/python3 -m venv --system-site-packages "$work/second"
  if pip_in "$work/second" "$work/second.log" install "$work/dist"/kav-"$version"-*.whl; then
    check_install "$work/second" "the wheel of pip wheel . in a second venv" --analyse
  else
    fail "the wheel does not install into a second venv"
  fi
else
  fail "pip wheel ."
fi

# Other interpreters on PATH, each once.
declare -A seen=(["$(/usr/bin/python3 -c 'import sys; print(sys.base_prefix)')"]=1)
IFS=: read -r -a folders <<< "$PATH"
for folder in "${folders[@]}"; do
  python=$folder/python3
  [ -x "$python" ] || continue
  base=$("$python" -c 'import sys; print(sys.base_prefix)' 2>/dev/null) || continue
  [ -z "${seen[$base]:-}" ] || continue
  seen[$base]=1
  label="$python ($base)"
  "$python" -m venv --system-site-packages "$work/other" || { fail "$label: no venv"; continue; }
  deps=()
  "$work/other/bin/python" -c "import numpy" 2>/dev/null || deps=(--no-deps)
  if pip_in "$work/other" "$work/other.log" install --no-build-isolation "${deps[@]}" .; then
    analyse=()
    if [ ${#deps[@]} -gt 0 ]; then
      # Debian's numpy is built for Debian's Python; the same minor version takes it.
      if [ "$("$python" -c 'import sys; print(sys.version_info[:2])')" = \
           "$(/usr/bin/python3 -c 'import sys; print(sys.version_info[:2])')" ]; then
        /usr/bin/python3 -c 'import numpy, os; print(os.path.dirname(os.path.dirname(numpy.__file__)))' \
          > "$("$work/other/bin/python" -c 'import sysconfig; print(sysconfig.get_path("purelib"))')/debian_numpy.pth"
        analyse=(--analyse)
      fi
    else
      analyse=(--analyse)
    fi
    check_install "$work/other" "$label" "${analyse[@]}"
  else
    fail "$label: pip install --no-build-isolation ."
  fi
  rm -rf "$work/other"
done

[ $failed = 0 ] && echo "pip install, pip wheel and the wheel: kav $version in every venv"
exit $failed
