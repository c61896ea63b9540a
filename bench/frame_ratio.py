#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""CPU time a series of kav.analyse_many given a pandas DataFrame (one row per
pair, a group column) against the same series given as a list of numpy pairs
(t, x), in one process: rounds of each in turn, the order swapped every round,
so that a drift of the machine's speed meets both alike. Prints the median CPU
time a series of each and the median of the rounds' ratios frame / pairs, for
a frame whose groups are contiguous (as pandas.concat gives) and one whose
rows are shuffled. One C++ thread, so that CPU time is the work of one call.
Not a test: it checks only that both give the same results.

Usage: PYTHONPATH=build/python /usr/bin/python3 bench/frame_ratio.py [SERIES [ROUNDS]]
(default 2000 series of 512 pairs, 15 rounds)."""
import statistics
import sys
import time

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print(__doc__)
    sys.exit(0)

import numpy as np
import pandas

import kav

count = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
rng = np.random.default_rng(1)
t = np.linspace(0.0, 1.0, 512)
pairs = [(t, (t - rng.uniform(0.3, 0.7)) ** 2 + 0.01 * rng.standard_normal(512)) for _ in range(count)]
contiguous = pandas.DataFrame({"series": np.repeat(np.arange(count), 512), "t": np.tile(t, count),
                               "x": np.concatenate([x for _, x in pairs])})
shuffled = contiguous.sample(frac=1.0, random_state=1).sort_values("t", kind="stable")
runs = {"pairs": lambda: kav.analyse_many(pairs, threads=1),
        "contiguous frame": lambda: kav.analyse_many(contiguous, threads=1),
        "shuffled frame": lambda: kav.analyse_many(shuffled, threads=1)}
assert kav.table(runs["pairs"]()).drop(columns="file").equals(kav.table(runs["contiguous frame"]()).drop(columns="file"))


def cpu_us_per_series(run):
    start = time.process_time_ns()
    run()
    return (time.process_time_ns() - start) / count / 1000.0


times = {name: [] for name in runs}
ratios = {name: [] for name in runs if name != "pairs"}
for round_number in range(rounds):
    names = list(runs) if round_number % 2 == 0 else list(reversed(runs))
    measured = {name: cpu_us_per_series(runs[name]) for name in names}
    for name, value in measured.items():
        times[name].append(value)
    for name in ratios:
        ratios[name].append(measured[name] / measured["pairs"])
print(f"{count} series of 512 pairs, {rounds} rounds, median CPU time a series:")
for name, values in times.items():
    ratio = f"   frame / pairs {statistics.median(ratios[name]):.3f}" if name in ratios else ""
    print(f"  {name:17s} {statistics.median(values):7.1f} us{ratio}")
