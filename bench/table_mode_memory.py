#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak memory of kav.analyse_many(series, results='table') over COUNT series
of 512 pairs given by a generator: what the call holds beyond its input and
the table it returns. Not a test: it prints the figures.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/table_mode_memory.py [COUNT] [THREADS]
(default: 1000000, every core). The generator cycles through 64 noisy dips
made beforehand, so the input takes almost nothing; the peak is the
process's VmHWM (/proc/self/status), the base its VmRSS before the call, the
table's bytes pandas' memory_usage(deep=True). Also printed: the same
figure for results='objects' on a tenth of COUNT (the Analysis objects it
keeps), for comparison."""
import sys
import time

import numpy as np

import kav

count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
threads = int(sys.argv[2]) if len(sys.argv) > 2 else None


def status(field):
    with open("/proc/self/status", encoding="ascii") as lines:
        for line in lines:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise RuntimeError(field)


rng = np.random.default_rng(1)
pool = []
for _ in range(64):
    t = np.sort(rng.uniform(0.0, 1.0, 512))
    x = 1.0 - np.exp(-((t - rng.uniform(0.3, 0.7)) / 0.15) ** 2) + rng.normal(0.0, 0.05, 512)
    pool.append((t.astype(np.float32), x.astype(np.float32)))


def series(n):
    for i in range(n):
        yield pool[i % len(pool)]


def measure(results, n):
    base = status("VmRSS")
    started = time.monotonic()
    made = kav.analyse_many(series(n) if results == "table" else list(series(n)), threads, results=results)
    seconds = time.monotonic() - started
    peak = status("VmHWM")
    kept = int(made.memory_usage(deep=True).sum()) if results == "table" else 0
    beyond = (peak - base - kept) / n
    print(f"results={results!r}: {n} series of 512 pairs in {seconds:.1f} s ({n / seconds:,.0f} series/s); "
          f"peak {peak / 2**20:,.0f} MiB, base {base / 2**20:,.0f} MiB, table {kept / 2**20:,.1f} MiB "
          f"({kept / n:,.0f} bytes a series); beyond input and table: {beyond:,.0f} bytes a series")
    return made


measure("table", count)
# The objects' figure last: VmHWM only grows, and theirs is the larger.
measure("objects", max(count // 10, 1))
