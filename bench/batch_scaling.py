#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kav-batch's series per second at 1, 2, 4, 8 and 14 jobs: reports into one
folder (--reports), reports beside their series in 16 folders, and no reports,
in interleaved rounds on the same generated files. Not a test: it prints the
figures (median of the rounds, lowest and highest), the ratios that matter
taken round by round, and checks that every run gave the same table.

Usage: /usr/bin/python3 bench/batch_scaling.py [BUILD-DIR] [COUNT] [ROUNDS] [JOBS...]
(default: build 10000 5 1 2 4 8 14; job counts beyond the cores available
are dropped). The folder is made by mktemp: TMPDIR=/dev/shm measures on a
memory file system (a report is about 73 KB: COUNT of them are written and
removed again each run). Every run writes new reports (the old ones are
removed first, outside the timing): a report that replaces a file is flushed
to disk before it takes its place, a different cost."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))
from interleaved import generated_series, load_text, rate_text, ratio_text, run_rounds  # noqa: E402

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else here.parent / "build").resolve()
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
cores = len(os.sched_getaffinity(0))
job_counts = [j for j in ([int(j) for j in sys.argv[4:]] or [1, 2, 4, 8, 14]) if j <= cores]
batch = str(build / "kav-batch")

with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)
    names = generated_series(work, count)
    os.chdir(work)
    tables = {}

    def run(key, *arguments):
        table = subprocess.run([batch, "-q", *arguments, "--files-from", "list.txt"], stdout=subprocess.PIPE,
                               check=True).stdout
        if tables.setdefault(key, table) != table:
            sys.exit(f"{key}: the table differs from an earlier run")

    def clean():
        shutil.rmtree("reports", ignore_errors=True)
        for name in names:
            pathlib.Path(name[:-4] + ".rep").unlink(missing_ok=True)
        os.mkdir("reports")

    def one_folder(jobs):
        return lambda: run("reports", "--jobs", str(jobs), "--reports", "reports")

    def beside(jobs):
        return lambda: run("reports", "--jobs", str(jobs))

    def none(jobs):
        return lambda: run("none", "--jobs", str(jobs), "--no-reports")

    contenders = {}
    for jobs in job_counts:
        contenders[f"one folder -j{jobs}"] = one_folder(jobs)
        contenders[f"16 folders -j{jobs}"] = beside(jobs)
        contenders[f"no reports -j{jobs}"] = none(jobs)
    clean()
    load_before = load_text()
    times = run_rounds(contenders, rounds, before_each=clean)
    load_after = load_text()
    clean()
    if tables["reports"] != tables["none"]:
        sys.exit("the table with reports differs from the one without")
    failed = sum(1 for line in tables["none"].decode().splitlines()[1:] if line.split("\t")[1] != "ok")

print(f"\n{count} series, {failed} failing, tables identical; {cores} cores available; "
      f"median of {rounds} interleaved rounds")
print(f"before: {load_before}; after: {load_after}")
print(f"  {'jobs':>4}  {'reports into one folder':<40} {'reports in 16 folders':<40} {'no reports':<40}")
for jobs in job_counts:
    print(f"  {jobs:4}  " + " ".join(f"{rate_text(count, times[f'{kind} -j{jobs}']):<40}"
                                   for kind in ("one folder", "16 folders", "no reports")))
print("\nratios round by round:")
print(f"  {'jobs':>4}  {'one folder / 16 folders':<24} {'one folder / none':<24} {'16 folders / none':<24} "
      f"{'none / none -j1':<24}")
for jobs in job_counts:
    print(f"  {jobs:4}  {ratio_text(times[f'one folder -j{jobs}'], times[f'16 folders -j{jobs}']):<24} "
          f"{ratio_text(times[f'one folder -j{jobs}'], times[f'no reports -j{jobs}']):<24} "
          f"{ratio_text(times[f'16 folders -j{jobs}'], times[f'no reports -j{jobs}']):<24} "
          f"{ratio_text(times[f'no reports -j{jobs}'], times[f'no reports -j{job_counts[0]}']):<24}")
