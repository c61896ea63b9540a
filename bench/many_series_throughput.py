#!/usr/bin/env python3
"""Series per second through kav.analyse_many beside kav-batch --no-reports,
on the same generated files in the same run, on one thread and on every core:
what a Python user gets per core against the program. Not a test: it prints
the figures and checks that kav.table gives kav-batch's table.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/many_series_throughput.py [BUILD-DIR] [COUNT] [ROUNDS]
(default: build 10000 3). Each round runs every contender once, in turn; the
figure of each is its best round. The files lie in a folder made by mktemp
(TMPDIR=/dev/shm: on a memory file system), in 16 subfolders, and are read
once before timing, so every contender finds them in the page cache.
Also timed: kav.analyse_many on pairs already in memory (no file reading), and
kav.table of the results."""
import math
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import kav

here = pathlib.Path(__file__).resolve().parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else here.parent / "build").resolve()
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
cores = len(os.sched_getaffinity(0))


def rate(seconds):
    return count / seconds


with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)
    print(f"generating {count} series of 512 pairs (noisy dips, every fifth with ties in time) ...")
    subprocess.run([sys.executable, str(here / "generate_series.py"), str(work / "series"), str(count), "1", "16"],
                   check=True)
    names = sorted((str(p.relative_to(work)) for p in (work / "series").glob("*/*.dat")),
                   key=lambda name: name.rsplit("/", 1)[-1])
    (work / "list.txt").write_text("".join(name + "\n" for name in names))
    os.chdir(work)
    for name in names:
        pathlib.Path(name).read_bytes()
    pairs = [kav.read_series(name) for name in names]

    def batch(jobs):
        def run():
            subprocess.run([str(build / "kav-batch"), "-q", "--no-reports", "--jobs", str(jobs), "--files-from",
                            "list.txt"], stdout=subprocess.DEVNULL, check=True)
        return run

    def many(series, threads):
        return lambda: kav.analyse_many(series, threads=threads)

    contenders = {
        "kav-batch --jobs 1 --no-reports": batch(1),
        "kav.analyse_many(files, threads=1)": many(names, 1),
        "kav.analyse_many(pairs, threads=1)": many(pairs, 1),
        f"kav-batch --jobs {cores} --no-reports": batch(cores),
        f"kav.analyse_many(files, threads={cores})": many(names, cores),
        f"kav.analyse_many(pairs, threads={cores})": many(pairs, cores),
    }
    best = {name: math.inf for name in contenders}
    for _ in range(rounds):
        for name, run in contenders.items():
            start = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - start)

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

print(f"\n{count} series, {failed} failing; {cores} cores available; best of {rounds} rounds")
for name, seconds in best.items():
    print(f"  {name:<42} {seconds:8.3f} s {rate(seconds):9.0f} series/s")
print(f"  {'kav.table of the results':<42} {table_seconds:8.3f} s {rate(table_seconds):9.0f} rows/s")
print(f"\nanalyse_many per core against kav-batch --no-reports: "
      f"{best['kav-batch --jobs 1 --no-reports'] / best['kav.analyse_many(files, threads=1)']:.2f} on one thread, "
      f"{best[f'kav-batch --jobs {cores} --no-reports'] / best[f'kav.analyse_many(files, threads={cores})']:.2f} "
      f"on {cores}")
