#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kav-dips on a record of a million points: the seconds it takes, and where.

Writes a record (t from 1700000000 in steps of 0.5 s, x 100 plus unit white
noise, a dip 12 deep and 30 points long every 200 points and one 6 deep
half a period later: 10,000 dips) as CSV into a scratch folder, then times
kav-dips on it (wall clock and CPU of the child, the median of ROUNDS runs):
reading and finding alone (--min-depth 1e6: no dip found), every dip timed,
and with --period auto.

Usage: /usr/bin/python3 bench/dips_million.py KAV-DIPS [POINTS [ROUNDS]]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np


def write_record(path, points):
    rng = np.random.default_rng(34)
    i = np.arange(points)
    t = 1700000000.0 + 0.5 * i
    x = 100.0 + rng.normal(0.0, 1.0, points)
    phase = i % 200
    x -= 12.0 * np.clip(1.0 - ((phase - 100.0) / 15.0) ** 2, 0.0, None)
    phase = (i + 100) % 200
    x -= 6.0 * np.clip(1.0 - ((phase - 100.0) / 15.0) ** 2, 0.0, None)
    with open(path, "w") as f:
        f.write("time,flux\n")
        f.write("".join(f"{a:.1f},{b:.4f}\n" for a, b in zip(t, x)))


def timed(arguments):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    done = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode not in (0, 1):
        sys.exit(f"{arguments}: exit {done.returncode}: {done.stderr.decode()}")
    cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    return wall, cpu, done.stdout.count(b"\n") - 1, after.ru_maxrss


def main():
    program = os.path.abspath(sys.argv[1])
    points = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as folder:
        record = os.path.join(folder, "million.csv")
        write_record(record, points)
        size = os.path.getsize(record)
        for name, extra in (("reading and finding only", ["--min-depth", "1000000"]), ("every dip timed", []),
                            ("and --period auto", ["--period", "auto"])):
            runs = [timed([program, record, *extra]) for _ in range(rounds)]
            wall = statistics.median(r[0] for r in runs)
            cpu = statistics.median(r[1] for r in runs)
            print(f"{points} points ({size / 1e6:.1f} MB), {name}: {runs[0][2]} rows, "
                  f"{wall:.2f} s wall (median of {rounds}: {min(r[0] for r in runs):.2f} to "
                  f"{max(r[0] for r in runs):.2f}), {cpu:.2f} s CPU, peak {runs[-1][3] / 1024:.0f} MiB")


if __name__ == "__main__":
    main()
