#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Series per second through kav.analyse_many beside kav-batch --no-reports,
on the same generated files in the same run, at each number of threads: what
a Python user gets against the program. Not a test: it prints the figures and
checks that kav.table gives kav-batch's table.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/many_series_throughput.py [BUILD-DIR] [COUNT] [ROUNDS] [JOBS...]
(default: build 10000 5, and 1 and 14 threads (or the cores available, if
fewer)). Each round runs every contender once, in turn (interleaved); each
figure is the median of the rounds with the lowest and highest beside it, and
the ratio kav-batch / analyse_many is taken round by round. The files lie in a
folder made by mktemp (TMPDIR=/dev/shm: on a memory file system), in 16
subfolders, and are read once before timing, so every contender finds them in
the page cache. Also timed: kav.analyse_many on pairs already in memory (no
file reading), and kav.table of the results."""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import kav

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))
from interleaved import generated_series, load_text, rate_text, ratio_text, run_rounds  # noqa: E402

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else here.parent / "build").resolve()
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
cores = len(os.sched_getaffinity(0))
job_counts = [int(j) for j in sys.argv[4:]] or sorted({1, min(14, cores)})

with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)
    names = generated_series(work, count)
    os.chdir(work)
    pairs = [kav.read_series(name) for name in names]

    def batch(jobs):
        def run():
            subprocess.run([str(build / "kav-batch"), "-q", "--no-reports", "--jobs", str(jobs), "--files-from",
                            "list.txt"], stdout=subprocess.DEVNULL, check=True)
        return run

    def many(series, threads):
        return lambda: kav.analyse_many(series, threads=threads)

    contenders = {}
    for jobs in job_counts:
        contenders[f"kav-batch --jobs {jobs} --no-reports"] = batch(jobs)
        contenders[f"kav.analyse_many(files, threads={jobs})"] = many(names, jobs)
        contenders[f"kav.analyse_many(pairs, threads={jobs})"] = many(pairs, jobs)
    load_before = load_text()
    times = run_rounds(contenders, rounds)
    load_after = load_text()

    results = kav.analyse_many(names)
    try:
        import pandas  # noqa: F401  (imported before the timing: its import is no part of the table)
    except ImportError:
        pass
    start = time.perf_counter()
    table = kav.table(results)
    table_seconds = time.perf_counter() - start
    printed = subprocess.run([str(build / "kav-batch"), "--no-reports", "--files-from", "list.txt"],
                             capture_output=True, check=True).stdout.decode().splitlines()
    rows = [line.split("\t") for line in printed[1:]]
    for name in ("file", "status"):
        if list(table[name]) != [row[printed[0].split("\t").index(name)] for row in rows]:
            sys.exit(f"kav.table's {name} column differs from kav-batch's")
    failed = sum(1 for row in rows if row[1] != "ok")

print(f"\n{count} series, {failed} failing; {cores} cores available; median of {rounds} interleaved rounds")
print(f"before: {load_before}; after: {load_after}")
for name, seconds in times.items():
    print(f"  {name:<44} {rate_text(count, seconds)}")
print(f"  {'kav.table of the results':<44} {table_seconds:8.3f} s {count / table_seconds:9.0f} rows/s")
print("\nkav-batch --no-reports / kav.analyse_many(files), round by round:")
for jobs in job_counts:
    print(f"  {jobs:3} threads: " + ratio_text(times[f"kav-batch --jobs {jobs} --no-reports"],
                                               times[f"kav.analyse_many(files, threads={jobs})"]))
