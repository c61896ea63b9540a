# SPDX-License-Identifier: MIT
"""Interleaved timing for the throughput scripts: every contender runs once a
round, in turn, so that the load of a shared machine falls on all of them
alike; figures are the median of the rounds with their spread, and ratios are
taken round by round (each pair measured under the same load)."""
import os
import statistics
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
