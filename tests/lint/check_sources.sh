#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Things the compiler does not refuse but the sources keep out, each named once
# or done one way:
#   - a host error code written as CODE_HOST_ERROR_BASE + n (the codes have
#     names in src/common/run_failure.h);
#   - the multiplier 78913 of floor(b log10 2) outside its named helper
#     (src/output/decimal_exponent.h), whose exact range is tested;
#   - assert() in the program, which the release-type fuzz build would drop
#     (KAV_CHECK from src/common/checks.h stays on in every checked build);
#   - fast-math or -Ofast in a build file (every rounding is part of the result);
#   - a program (kav, kav-plot, kav-batch, kav-dips, kav-import's main, the
#     Python module) including anything but the engine (engine/), the public
#     value types (kav/), the common utilities (common/) and its own folder;
#   - an internal file including the public kav/kav.h or kav/assessment.h
#     (the internals share kav/types.h; only src/api implements the others);
#   - kav-import's main including any of the importer's parts but its command
#     line (import/import_arguments.h): the rest is engine/table_import.h's;
#   - a friend in the public header, which wraps the engine and keeps what
#     it holds in its own detail namespace.
#
# Usage: check_sources.sh SOURCE_DIR. Prints every finding; exits 1 on any.
set -uo pipefail
cd "$1" || exit 2

status=0
find_in() {  # find_in DESCRIPTION PATTERN EXCLUDED_PATH FILES...
  local description="$1" pattern="$2" excluded="$3"
  shift 3
  local found
  found="$(grep -nE "${pattern}" "$@" 2>/dev/null | grep -v "^${excluded}:" || true)"
  if [[ -n "${found}" ]]; then
    echo "${description}:"
    echo "${found}"
    status=1
  fi
}

mapfile -t program < <(find src include -name '*.cpp' -o -name '*.h' -o -name '*.h.in' | sort)
mapfile -t build_files < <(find . -path ./build\* -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print | sort)

find_in "host error codes by number instead of by name" 'CODE_HOST_ERROR_BASE *\+' \
  src/common/run_failure.h "${program[@]}"
find_in "floor(b log10 2) outside floor_log10_pow2" '78913' src/output/decimal_exponent.h "${program[@]}"
find_in "assert() instead of KAV_CHECK" '(^|[^_a-z])assert *\(|<cassert>' '' "${program[@]}"
find_in "fast-math in a build file" '^[^#]*(-ffast-math|-Ofast)' '' "${build_files[@]}"

mapfile -t programs < <(find src/run src/plot src/batch src/python src/dips -name '*.cpp' -o -name '*.h' \
  2>/dev/null | sort; echo src/import/main.cpp)
for file in "${programs[@]}"; do
  own="$(basename "$(dirname "${file}")")"
  found="$(grep -nE '^#include "' "${file}" | grep -vE "#include \"(engine|kav|common|${own})/" || true)"
  if [[ -n "${found}" ]]; then
    echo "a program past the engine (include engine/engine.h, kav/ and common/ only): ${file}"
    echo "${found}"
    status=1
  fi
done
mapfile -t internals < <(find src -path src/api -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
find_in "an internal file including a public header other than kav/types.h" \
  '#include "kav/(kav|assessment)\.h"' '' "${internals[@]}"
past_importer="$(grep -nE '^#include "import/' src/import/main.cpp | grep -v '"import/import_arguments.h"' || true)"
if [[ -n "${past_importer}" ]]; then
  echo "kav-import's main past the importer (include engine/table_import.h): src/import/main.cpp"
  echo "${past_importer}"
  status=1
fi
find_in "a friend in the public header" '(^|[^_a-z])friend[^_a-z]' '' include/kav/kav.h

exit "${status}"
