#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gives every tracked source, header, script, build file and manual page the
# line `SPDX-License-Identifier: MIT` near its top (the licence: LICENSE), in
# its own comment syntax:
#   // ...   C++ sources and headers (.cpp, .h, .h.in)
#   # ...    shell and Python scripts (.sh, .py, .pyi, and any file that starts
#            with #!), CMake files (CMakeLists.txt, .cmake) and pyproject.toml,
#            after the #! line and a Python coding line where there are any
#   .\" ...  manual pages (man/*.1)
# Data is left as it is, byte for byte: series, tables, reports, the golden
# cases' inputs and outputs, the fuzz corpora, pictures, the notebook, and the
# Markdown documents.
#
# Usage: tools/add_spdx_lines.sh [--check] [SOURCE_DIR]
#   (default)  adds the line where it is missing; prints each file it changes
#   --check    changes nothing; prints each file without the line, exits 1
#              when there is any (the test lint.spdx)
set -euo pipefail

check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
cd "${1:-$(dirname "$0")/..}"

line='SPDX-License-Identifier: MIT'
# Where the line may stand: within the first few lines, after a #! line, a
# coding line or a manual page's preprocessor line.
top_lines=3

# The tracked files: git's list in a checkout, else every file outside build
# folders and hidden ones (an unpacked source archive).
tracked_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z | tr '\0' '\n'
  else
    find . -path './build*' -prune -o -path './.*' -prune -o -type f -print | sed 's#^\./##'
  fi
}

# The comment that carries the line in FILE, or nothing for a file that needs none.
comment_for() {
  local file=$1
  case "$file" in
    tests/golden/cases/* | tests/import/tables/* | tests/adversarial/* | fuzz/corpus/* | examples/*) return ;;
    *.cpp | *.h | *.h.in) echo '//'; return ;;
    *.sh | *.py | *.pyi | *.cmake | */CMakeLists.txt | CMakeLists.txt | pyproject.toml) echo '#'; return ;;
    man/*.1) echo '.\"'; return ;;
  esac
  # A file without a suffix (.ci/run) that starts as a script.
  local name=${file##*/}
  if [[ "$name" != *.* ]] && [ "$(head -c 2 "$file")" = '#!' ]; then echo '#'; fi
}

# How many of FILE's first lines must stay first: a #! line, then a Python
# coding line; a manual page's preprocessor line ('\" t).
lines_kept_first() {
  local file=$1 kept=0
  local first second
  first=$(sed -n 1p "$file")
  second=$(sed -n 2p "$file")
  if [[ "$first" == '#!'* ]]; then
    kept=1
    if [[ "$second" =~ ^[[:space:]]*#.*coding[:=] ]]; then kept=2; fi
  elif [[ "$first" =~ ^[[:space:]]*#.*coding[:=] ]]; then
    kept=1
  elif [[ "$first" == "'\\\""* ]]; then
    kept=1
  fi
  echo "$kept"
}

missing=0
while IFS= read -r file; do
  if [ ! -f "$file" ] || [ -L "$file" ]; then continue; fi
  comment=$(comment_for "$file")
  [ -n "$comment" ] || continue
  if head -n "$top_lines" "$file" | grep -qF "$line"; then continue; fi
  if [ "$check" = 1 ]; then
    echo "no '$line' in the first $top_lines lines: $file"
    missing=1
    continue
  fi
  kept=$(lines_kept_first "$file")
  temporary=$(mktemp "$file.XXXXXX")
  {
    head -n "$kept" "$file"
    printf '%s %s\n' "$comment" "$line"
    tail -n "+$((kept + 1))" "$file"
  } >"$temporary"
  chmod --reference="$file" "$temporary"
  mv "$temporary" "$file"
  echo "$file"
done < <(tracked_files)
exit "$missing"
