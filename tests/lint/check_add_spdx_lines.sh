#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/add_spdx_lines.sh on a scratch checkout with one file of each kind:
# the line in each one's comment syntax, after a #! line, a Python coding
# line or a manual page's preprocessor line; data, fixtures and documents
# left byte for byte; --check finding what is missing and passing after;
# a second run changing nothing.
#
# Usage: check_add_spdx_lines.sh SOURCE-DIR
set -euo pipefail
script=$(cd "$1" && pwd)/tools/add_spdx_lines.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cd "$work"
git init -q .
mkdir -p src man tools .ci tests/golden/cases/one/input examples cmake
printf '#pragma once\n' >src/a.h
printf 'int main() {}\n' >src/a.cpp
printf '#!/usr/bin/env bash\necho hi\n' >tools/run.sh
printf '#!/usr/bin/python3\n# -*- coding: utf-8 -*-\n"""Doc."""\n' >tools/study.py
printf '"""Doc."""\n' >tools/module.py
printf '#!/usr/bin/env bash\nset -e\n' >.ci/run
printf 'cmake_minimum_required(VERSION 3.20)\n' >CMakeLists.txt
printf 'set(x 1)\n' >cmake/part.cmake
printf '.TH KAV 1\n' >man/kav.1
printf "'\\\\\" t\n.TH KAV-TABLE 1\n" >man/table.1
printf '#!/usr/bin/env bash\nfixture\n' >tests/golden/cases/one/input/series.sh
printf '1 2\n' >examples/pairs.dat
printf '# Title\n' >README.md
printf 'no newline at the end' >src/b.cpp
chmod +x tools/run.sh .ci/run
commit() { git add -A && git -c user.name=test -c user.email=test@localhost commit -q -m "$1"; }
commit "the files"

# Each file's expected text: FILE, then its lines.
expect() {
  local file=$1
  shift
  if [ "$(printf '%s\n' "$@")" != "$(cat "$file")" ]; then
    fail "$file reads:"
    cat -A "$file"
  fi
}
if bash "$script" --check . >/dev/null; then fail "--check passed on files without the line"; fi
bash "$script" . >/dev/null
expect src/a.h '// SPDX-License-Identifier: MIT' '#pragma once'
expect src/a.cpp '// SPDX-License-Identifier: MIT' 'int main() {}'
expect src/b.cpp '// SPDX-License-Identifier: MIT' 'no newline at the end'
expect tools/run.sh '#!/usr/bin/env bash' '# SPDX-License-Identifier: MIT' 'echo hi'
expect tools/study.py '#!/usr/bin/python3' '# -*- coding: utf-8 -*-' '# SPDX-License-Identifier: MIT' '"""Doc."""'
expect tools/module.py '# SPDX-License-Identifier: MIT' '"""Doc."""'
expect .ci/run '#!/usr/bin/env bash' '# SPDX-License-Identifier: MIT' 'set -e'
expect CMakeLists.txt '# SPDX-License-Identifier: MIT' 'cmake_minimum_required(VERSION 3.20)'
expect cmake/part.cmake '# SPDX-License-Identifier: MIT' 'set(x 1)'
expect man/kav.1 '.\" SPDX-License-Identifier: MIT' '.TH KAV 1'
expect man/table.1 "'\\\" t" '.\" SPDX-License-Identifier: MIT' '.TH KAV-TABLE 1'
[ -x tools/run.sh ] && [ -x .ci/run ] || fail "a script lost its execute bit"
git diff --quiet -- tests examples README.md || fail "data or documents changed: $(git diff --stat -- tests examples README.md)"
bash "$script" --check . || fail "--check fails after the lines were added"
commit "the lines"
bash "$script" . >/dev/null
[ "$(git status --porcelain)" = "" ] || fail "a second run changed $(git status --porcelain)"
[ $failed = 0 ] && echo "tools/add_spdx_lines.sh: every kind of file as it should be"
exit $failed
