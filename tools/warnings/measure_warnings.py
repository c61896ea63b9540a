#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How often each warning of an analysis fires on synthetic series where it
should and where it should not, and what trimming does to To where
mostly-baseline would advise it.

    PYTHONPATH=build/python python3 tools/warnings/measure_warnings.py [--count 200]

The series: a dip of depth 1 below a baseline of 1, of duration D = 1, either
a disc (1 - sqrt(1 - u^2), u the time from the minimum over D/2) or a skewed
one (the same with D/2 = 0.35 before the minimum and 0.65 after), at N
uniform times over a window of W durations, with white or AR(1) noise of
standard deviation 1/SNR. Each table gives, per condition, the percentage of
the series analysed that got the warning. Seeded: the same figures each run.
"""

import argparse
import math
import sys

import numpy as np

import kav


def dip(u_before, u_after, t):
    u = np.where(t < 0, t / u_before, t / u_after)
    return 1.0 - np.sqrt(np.clip(1.0 - u * u, 0.0, None))


SHAPES = {"disc": (0.5, 0.5), "skewed": (0.35, 0.65)}


def noise(rng, n, sigma, phi):
    e = rng.normal(0.0, sigma, n)
    if phi == 0.0:
        return e
    out = np.empty(n)
    out[0] = e[0]
    scale = math.sqrt(1.0 - phi * phi)
    for i in range(1, n):
        out[i] = phi * out[i - 1] + scale * e[i]
    return out


def series(rng, n, snr, phi=0.0, shape="disc", start=None, width=2.0, trend=0.0, depth=1.0):
    """start: the window's first time relative to the minimum (default: centred)."""
    if start is None:
        start = -width / 2 + rng.uniform(-0.05, 0.05)
    t = start + width * np.arange(n) / (n - 1)
    before, after = SHAPES[shape]
    x = 1.0 - depth * (1.0 - dip(before, after, t))
    x = np.where((t < -before) | (t > after), 1.0, x)
    x = x + trend * (t - t.mean()) / width
    if snr is not None:
        x = x + noise(rng, n, 1.0 / snr, phi)
    return t, x


def fire_rate(make, code, count, seed):
    """code: a warning's code, or a function of the analysis."""
    rng = np.random.default_rng(seed)
    fired = analysed = 0
    for _ in range(count):
        t, x = make(rng)
        try:
            a = kav.analyse(t, x)
        except kav.KavError:
            continue
        analysed += 1
        fired += code(a) if callable(code) else any(c == code for c, _ in a.warnings)
    return 100.0 * fired / analysed if analysed else math.nan, analysed


def table(title, rows, columns, cell):
    print(f"\n{title}\n")
    print("| | " + " | ".join(str(c) for c in columns) + " |")
    print("|---|" + "---|" * len(columns))
    for r in rows:
        print(f"| {r} | " + " | ".join(cell(r, c) for c in columns) + " |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=200)
    count = parser.parse_args().count
    sizes = [16, 32, 64, 128, 256, 512]

    def pct(value):
        return f"{value[0]:.0f} %"

    # snr-below-1: pure noise (should fire) and dips at SNR 10 (should not).
    cases = {
        "pure white noise": lambda n: lambda rng: (np.arange(n, dtype=float), noise(rng, n, 1.0, 0.0)),
        "pure red noise, lag-one 0.9": lambda n: lambda rng: (np.arange(n, dtype=float), noise(rng, n, 1.0, 0.9)),
        "dip, SNR 10, white": lambda n: lambda rng: series(rng, n, 10.0),
        "dip, SNR 10, lag-one 0.9": lambda n: lambda rng: series(rng, n, 10.0, phi=0.9),
        "dip, SNR 10, window 4, lag-one 0.9": lambda n: lambda rng: series(rng, n, 10.0, phi=0.9, width=4.0),
    }
    table("snr-below-1: % of the series analysed that get it, by N", list(cases), sizes,
          lambda r, n: pct(fire_rate(cases[r](n), "snr-below-1", count, n)))
    table("For comparison, kav's own SNR below 1 on the same series", list(cases), sizes,
          lambda r, n: pct(fire_rate(cases[r](n), lambda a: a.snr < 1.0, count, n)))

    # flank-cut: windows that start inside the first flank (at u = -0.25 and
    # -0.4 of the duration from the minimum) or end inside the last, against
    # whole dips with a short baseline (0.1 duration before the dip).
    cut = {
        "starts at -0.25 (mid-flank)": dict(start=-0.25, width=1.5),
        "starts at -0.4 (upper flank)": dict(start=-0.4, width=1.5),
        "ends at +0.25": dict(start=-1.25, width=1.5),
        "whole dip, 0.1 baseline before": dict(start=-0.6, width=1.5),
        "whole dip, centred, window 2": dict(width=2.0),
        "whole dip, centred, window 1.2": dict(width=1.2),
        "trend 0.2 of the depth, window 2": dict(width=2.0, trend=0.2),
    }
    for snr in (10.0, 1000.0):
        table(f"flank-cut at SNR {snr:g} (disc, white noise): % that get it, by N", list(cut), sizes,
              lambda r, n: pct(fire_rate(lambda rng: series(rng, n, snr, **cut[r]), "flank-cut", count, n)))

    # baseline-trend: a trend of 0.2 of the depth over the window, against none.
    trends = {
        "disc, no trend": dict(),
        "skewed, no trend": dict(shape="skewed"),
        "disc, no trend, lag-one 0.9": dict(phi=0.9),
        "disc, trend 0.2": dict(trend=0.2),
        "skewed, trend 0.2": dict(shape="skewed", trend=0.2),
        "disc, trend 0.2, lag-one 0.9": dict(trend=0.2, phi=0.9),
        "disc, trend 0.05": dict(trend=0.05),
    }
    for snr in (10.0, 100.0, 10000.0):
        table(f"baseline-trend at SNR {snr:g} (window 2): % that get it, by N", list(trends), sizes,
              lambda r, n: pct(fire_rate(lambda rng: series(rng, n, snr, **trends[r]), "baseline-trend", count,
                                         n)))

    # detrend: the bias of To under a trend of 0.2, before and after.
    print("\nTo - truth (durations), window 2, SNR 100, white noise: mean over the series without a trend, "
          "and under a trend of 0.2 of the depth as given and after kav.detrend\n")
    print("| shape | N | no trend | trend 0.2 | trend 0.2, detrended |\n|---|---|---|---|---|")
    for shape in SHAPES:
        for n in (64, 256, 512):
            rng = np.random.default_rng(n)
            level, given, detrended = [], [], []
            for _ in range(count):
                t, x = series(rng, n, 100.0, shape=shape)
                tilt = 0.2 * (t - t.mean()) / 2.0
                try:
                    level.append(kav.analyse(t, x).extremum)
                    given.append(kav.analyse(t, x + tilt).extremum)
                    detrended.append(kav.analyse(*kav.detrend(t, x + tilt)).extremum)
                except kav.KavError:
                    pass
            print(f"| {shape} | {n} | {np.mean(level):+.4f} | {np.mean(given):+.4f} | {np.mean(detrended):+.4f} |")

    # mostly-baseline: the RMS error of To with and without trimming, window 2,
    # disc, white noise, where the warning fires.
    print("\nmostly-baseline: window 2, disc, white noise: % of the series that get it, and the RMS error of To "
          "(durations) over all of them, as given and after kav.trim_to_dip (which keeps at least 32 pairs)\n")
    print("| N | SNR | fires | RMS as given | RMS trimmed | trimmed / given |\n|---|---|---|---|---|---|")
    for n in (16, 24, 32, 48, 64, 128, 512):
        for snr in (10.0, 20.0, 30.0, 100.0, 1000.0):
            rng = np.random.default_rng(n * 7 + int(snr))
            fired, given, trimmed = 0, [], []  # errors: the minimum lies at t = 0
            for _ in range(count):
                t, x = series(rng, n, snr)
                try:
                    a = kav.analyse(t, x)
                except kav.KavError:
                    continue
                if any(c == "mostly-baseline" for c, _ in a.warnings):
                    fired += 1
                try:
                    b = kav.analyse(*kav.trim_to_dip(t, x))
                except kav.KavError:
                    continue
                given.append(a.extremum)
                trimmed.append(b.extremum)
            rms = lambda v: math.sqrt(np.mean(np.square(v)))
            print(f"| {n} | {snr:g} | {100.0 * fired / count:.0f} % | {rms(given):.2e} | {rms(trimmed):.2e} | "
                  f"{rms(trimmed) / rms(given):.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
