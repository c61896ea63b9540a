# SPDX-License-Identifier: MIT
"""Interleaved timing for the throughput scripts: every contender runs once a
round, in turn, so that the load of a shared machine falls on all of them
alike; figures are the median of the rounds with their spread, and ratios are
taken round by round (each pair measured under the same load)."""
import os
import pathlib
import statistics
import subprocess
import sys
import time


def load_text():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.1f} {five:.1f} {fifteen:.1f} on {os.cpu_count()} cores"


def run_rounds(contenders, rounds, before_each=None):
    """contenders: {name: callable}. Returns {name: [seconds of each round]}.
    before_each, if given, runs before every contender, outside the timing."""
    seconds = {name: [] for name in contenders}
    for _ in range(rounds):
        for name, run in contenders.items():
            if before_each is not None:
                before_each()
            start = time.perf_counter()
            run()
            seconds[name].append(time.perf_counter() - start)
    return seconds


def rate_text(count, times):
    rates = sorted(count / t for t in times)
    return f"{statistics.median(rates):9.0f} series/s  ({rates[0]:.0f} to {rates[-1]:.0f})"


def ratio(times_a, times_b):
    """Rate of a over rate of b, round by round: (median, lowest, highest)."""
    ratios = sorted(b / a for a, b in zip(times_a, times_b))
    return statistics.median(ratios), ratios[0], ratios[-1]


def ratio_text(times_a, times_b):
    median, low, high = ratio(times_a, times_b)
    return f"{median:.2f} ({low:.2f} to {high:.2f})"


def generated_series(work, count):
    """Writes `count` series of 512 pairs into work/series with
    generate_series.py, a list of them into work/list.txt and reads each once
    (so that no contender pays for the first read); returns their names,
    relative to work, in the order of the list."""
    work = pathlib.Path(work)
    here = pathlib.Path(__file__).resolve().parent
    print(f"generating {count} series of 512 pairs (noisy dips, every fifth with ties in time) ...")
    subprocess.run([sys.executable, str(here / "generate_series.py"), str(work / "series"), str(count), "1", "16"],
                   check=True)
    names = sorted((str(p.relative_to(work)) for p in (work / "series").glob("*/*.dat")),
                   key=lambda name: name.rsplit("/", 1)[-1])
    (work / "list.txt").write_text("".join(name + "\n" for name in names))
    for name in names:
        (work / name).read_bytes()
    return names
