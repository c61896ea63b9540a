#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Series per second through kav-batch on one thread and on every core, and
# through a shell loop that feeds kav its two replies per file, side by side on
# the same generated files, reports written to a temporary folder each time.
# Not a test: it prints the figures and checks that all three wrote the same
# reports and that both tables are the same.
#
# Usage: bench/batch_throughput.sh [BUILD-DIR] [COUNT]   (default: build 10000)
# The folder is made by mktemp: TMPDIR=/dev/shm measures on a memory file
# system. The series lie in 16 folders. The first runs put every report into
# one folder, whose updates the file system makes one at a time: that, not the
# analysis, is what limits their scaling to the cores; the run with the
# reports beside their series and the one without reports show the rest.
set -euo pipefail
# --help: the comment above, without its "#".
case "${1:-}" in -h | --help) sed -n '2,/^[^#]/{/SPDX-License-Identifier/d;/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
count=${2:-10000}
python=$(command -v /usr/bin/python3 || command -v python3)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "generating $count series of 512 pairs (noisy dips, every fifth with ties in time) ..."
"$python" "$here/generate_series.py" "$work/series" "$count" 1 16
(cd "$work" && find series -name '*.dat' | sort -t/ -k3) > "$work/list.txt"
cores=$("$python" -c 'import os; print(len(os.sched_getaffinity(0)))')

now() { date +%s.%N; }
rate() { "$python" -c "import sys; n, a, b = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]); print('%8.2f s %9.0f series/s' % (b - a, n / (b - a)))" "$@"; }

cd "$work"
sync
mkdir reports_one
start=$(now)
"$build/kav-batch" -q --jobs 1 --reports reports_one --files-from list.txt > table_one.tsv
one=$(rate "$count" "$start" "$(now)")

sync
mkdir reports_all
start=$(now)
"$build/kav-batch" -q --reports reports_all --files-from list.txt > table_all.tsv
all=$(rate "$count" "$start" "$(now)")

# For comparison: the reports beside their series, in 16 folders; and the
# analysis alone, without the file system's share.
start=$(now)
"$build/kav-batch" -q --files-from list.txt > table_beside.tsv
beside=$(rate "$count" "$start" "$(now)")

start=$(now)
"$build/kav-batch" -q --jobs 1 --no-reports --files-from list.txt > table_none_one.tsv
none_one=$(rate "$count" "$start" "$(now)")
start=$(now)
"$build/kav-batch" -q --no-reports --files-from list.txt > table_none.tsv
none=$(rate "$count" "$start" "$(now)")

sync
mkdir reports_kav
start=$(now)
while IFS= read -r series; do
  name=${series##*/}
  printf '%s\n%s\n' "$series" "reports_kav/${name%.dat}.rep" | "$build/kav" > /dev/null
done < list.txt
loop=$(rate "$count" "$start" "$(now)")

cmp -s table_one.tsv table_all.tsv || { echo "the tables differ between --jobs 1 and --jobs $cores"; exit 1; }
cmp -s table_one.tsv table_none.tsv || { echo "the table differs without reports"; exit 1; }
cmp -s table_one.tsv table_none_one.tsv || { echo "the table differs without reports"; exit 1; }
cmp -s table_one.tsv table_beside.tsv || { echo "the table differs with reports beside the series"; exit 1; }
for report in series/*/*.rep; do
  cmp -s "$report" "reports_one/${report##*/}" || { echo "$report differs"; exit 1; }
done
diff -rq reports_one reports_all > /dev/null || { echo "the reports differ between --jobs 1 and --jobs $cores"; exit 1; }
diff -rq reports_one reports_kav > /dev/null || { echo "kav-batch's reports differ from kav's"; exit 1; }
failed=$(awk -F'\t' 'NR > 1 && $2 != "ok"' table_one.tsv | wc -l)

echo
echo "$count series, $failed failing, reports written; $cores cores available"
printf '  %-46s %s\n' "kav-batch --jobs 1" "$one" "kav-batch --jobs $cores" "$all" \
  "shell loop over kav (one process each)" "$loop" \
  "kav-batch --jobs $cores, reports in 16 folders" "$beside" \
  "kav-batch --jobs 1 --no-reports" "$none_one" "kav-batch --jobs $cores --no-reports" "$none"
echo "tables identical, reports identical to kav's"
