#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Many dips in one record: how well kav-dips finds and times them.

Synthetic records of 20000 points (10000 at the quick size), unit steps,
with a dip of one of the physical study's shapes (tools/accuracy/physical.py)
every period of 200 points (six durations for dips of 100 points) and
another half a period later, half as deep;
two gaps of 600 points at random places; a baseline drifting by two noise
units (a line and a slow wave); white or red noise (lag-one 0.7) of unit
standard deviation. Per condition (shape, the deep dips' depth in noise
units, points a dip, noise):

  found        the share of the true dips (those whose whole extent lies in
               the record, away from the gaps) that kav.find_dips finds: a
               dip found within half a duration of the true minimum; by the
               dip's own depth-to-noise ratio (deep and shallow apart)
  false        the share of the dips found that are no true dip
  timing       the RMS error of To (points) of kav.analyse_dips on the deep
               dips, against kav.analyse on windows cut by hand from the
               truth (the dip's contacts widened by a tenth of its duration)
  identical    the share of timed dips whose To is the bits of kav.analyse on
               the window kav.find_dips gives (the single-window run)
  period       the share of records whose |P - P_true| <= 3 sigma_P
               (kav.analyse_dips period='auto', equal weights), and the
               median |P - P_true| / sigma_P

Usage:
  /usr/bin/python3 tools/accuracy/dips_study.py            full size, writes docs/accuracy/
  /usr/bin/python3 tools/accuracy/dips_study.py --quick    CI size, writes a scratch folder

Each record has a seed of its own (the study's seed, the condition and the
realisation), so the results do not depend on the number of processes.
Needs numpy, scipy and the kav Python module (from the build folder too).
"""

import argparse
import math
import multiprocessing
import os
import sys
import tempfile
import time

import numpy as np
from scipy.signal import lfilter

import physical
import study_files

REPOSITORY = study_files.REPOSITORY
SEED = 20270104
SHAPES = physical.SHAPES
DEPTHS = [5.0, 7.0, 10.0, 20.0, 50.0]  # the deep dips', in noise units; the shallow dips are half as deep
DURATIONS = [30, 100]  # points a dip (first contact to last)
NOISES = ["white", "red"]
PERIOD = 200.0  # points; a dip longer than a sixth of it gets a period of six durations


def period_of(duration):
    return max(PERIOD, 6.0 * duration)

LENGTH = 20000
GAP = 600
DRIFT = 2.0
RED_CORRELATION = 0.7
FULL_REALISATIONS = 30
# The minimum depths tried for the default (kav-dips' --min-depth): the deep
# dips found and the false ones, by each.
MIN_DEPTHS = [3.0, 4.0, 5.0, 6.0, 8.0]
QUICK = {"length": 10000, "depths": [5.0, 10.0], "durations": [30], "realisations": 2}
GOAL_DEPTH, GOAL_DURATION = 10.0, 30

KAV = None


def start_worker():
    global KAV
    KAV = study_files.import_kav("analyse_dips", "find_dips")
    physical.PROFILES = physical.make_profiles()


def make_record(rng, shape, depth, duration, noise, length):
    """t, x (float32), the true dips (minimum, depth ratio, first and last contact) and the true epoch."""
    profile, first, last = physical.PROFILES[shape]
    t = np.arange(length, dtype=np.float64)
    x = np.zeros(length)
    period = period_of(duration)
    epoch = rng.uniform(20.0, 20.0 + period)
    dips = []
    for e in range(int(length / period) + 2):
        for phase, ratio in ((0.0, depth), (0.5, depth / 2.0)):
            t0 = epoch + period * (e + phase)
            low, high = t0 + first * duration, t0 + last * duration
            part = slice(max(0, int(low) - 1), min(length, int(high) + 2))
            if part.start >= part.stop:
                continue
            x[part] -= ratio * np.interp((t[part] - t0) / duration, physical.TABLE, profile, left=0.0, right=0.0)
            dips.append((t0, ratio, low, high, phase == 0.0, e))
    if noise == "white":
        x += rng.normal(0.0, 1.0, length)
    else:
        z = rng.normal(0.0, math.sqrt(1.0 - RED_CORRELATION ** 2), length)
        x += lfilter([1.0], [1.0, -RED_CORRELATION], z)
    x += 100.0 + DRIFT * (t / length - 0.5) + 0.5 * DRIFT * np.sin(2.0 * np.pi * t / (length / 3.0))
    keep = np.ones(length, dtype=bool)
    gaps = []
    for _ in range(2):
        start = int(rng.integers(GAP, length - 2 * GAP))
        keep[start:start + GAP] = False
        gaps.append((start - 1.0, start + GAP + 0.0))
    kept = [d for d in dips if d[2] > 2 and d[3] < length - 3 and
            not any(d[3] >= g0 - 2 and d[2] <= g1 + 2 for g0, g1 in gaps)]
    return t[keep], x[keep].astype(np.float32), kept, dips


def hand_cut(t, x, dip, duration):
    """The samples from the dip's first contact to its last, widened by a tenth of that on each side."""
    _, _, low, high, _, _ = dip
    margin = 0.1 * (high - low)
    chosen = (t >= low - margin) & (t <= high + margin)
    return t[chosen], x[chosen]


def run_record(job):
    index, realisation, (shape, depth, duration, noise), length = job
    rng = np.random.default_rng([SEED, index, realisation])
    t, x, truth, every_dip = make_record(rng, shape, depth, duration, noise, length)
    # A dip found is false when no true dip (counted or not: one cut by a gap
    # is still a dip) lies within half a duration of its bottom.
    minima = np.array([d[0] for d in every_dip])
    sweep = {}
    for min_depth in MIN_DEPTHS:
        found_here = KAV.find_dips(t, x, min_depth=min_depth)
        bottoms_here = t[np.asarray(found_here["bottom"], dtype=np.int64)]
        hits = sum(bool((np.abs(bottoms_here - d[0]) <= 0.5 * duration).any()) for d in truth if d[4])
        false = int(sum(not (np.abs(minima - b) <= 0.5 * duration).any() for b in bottoms_here))
        sweep[min_depth] = (hits, sum(1 for d in truth if d[4]), false, len(bottoms_here))
    windows = KAV.find_dips(t, x)
    windows = windows if isinstance(windows, dict) else {k: windows[k].to_numpy() for k in windows}
    bottoms = t[windows["bottom"]]
    matched = np.array([(np.abs(minima - b) <= 0.5 * duration).any() for b in bottoms], dtype=bool)
    found = {}
    true_of = {}
    for k, dip in enumerate(truth):
        near = np.abs(bottoms - dip[0]) <= 0.5 * duration
        key = dip[1]
        hits = found.setdefault(key, [0, 0])
        hits[1] += 1
        if near.any():
            hits[0] += 1
            j = int(np.argmin(np.abs(bottoms - dip[0])))
            true_of[j] = k
    table = KAV.analyse_dips(t, x, period="auto")
    table = table if isinstance(table, dict) else {k: table[k].to_numpy() for k in table}
    errors, hand_errors, identical, timed = [], [], 0, 0
    for j, k in true_of.items():
        dip = truth[k]
        if table["status"][j] != "ok":
            continue
        timed += 1
        part = slice(int(windows["first"][j]), int(windows["stop"][j]), int(windows["every"][j]))
        single = KAV.analyse(t[part], x[part], t_offset="auto")
        identical += single.extremum_absolute == table["extremum_absolute"][j]
        if not dip[4]:
            continue
        errors.append(table["extremum_absolute"][j] - dip[0])
        ht, hx = hand_cut(t, x, dip, duration)
        try:
            hand_errors.append(KAV.analyse(ht, hx, t_offset="auto").extremum_absolute - dip[0])
        except KAV.KavError:
            pass
    # The period: from the deep class's fit (the table's residuals came from it).
    deep = np.array([c != "shallow" and s == "ok" for c, s in zip(table["class"], table["status"])], dtype=bool)
    period_hit, period_ratio = math.nan, math.nan
    if deep.sum() >= 3:
        fit = KAV.fit_period(table["extremum_absolute"][deep])
        if fit["fitted"] and fit["sigma_period"] > 0:
            period_ratio = abs(fit["period"] - period_of(duration)) / fit["sigma_period"]
            period_hit = float(period_ratio <= 3.0)
    return {"condition": index, "found": found, "sweep": sweep, "detected": len(bottoms), "false": int((~matched).sum()),
            "errors": errors, "hand_errors": hand_errors, "identical": identical, "timed": timed,
            "period_hit": period_hit, "period_ratio": period_ratio,
            "classes": any(c != "" for c in table["class"])}


def conditions_of(quick):
    depths = QUICK["depths"] if quick else DEPTHS
    durations = QUICK["durations"] if quick else DURATIONS
    return [(shape, depth, duration, noise) for shape in SHAPES for depth in depths for duration in durations
            for noise in NOISES]


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else math.nan


def pct(part, whole):
    return 100.0 * part / whole if whole else math.nan


def summarise(conditions, results, command, seconds, jobs, realisations, length):
    by_condition = {}
    for result in results:
        by_condition.setdefault(result["condition"], []).append(result)
    lines = [f"Made by `{command}` in {seconds:.0f} s on {jobs} processes: {len(conditions)} conditions x "
             f"{realisations} records of {length} points (a dip every {PERIOD / 2:g} points, every three "
             f"durations for longer dips; two gaps of {GAP}).",
             ""]
    # Found and false, by the dip's own depth-to-noise ratio, duration and noise, pooled over shapes.
    lines += ["Found and false dips by the dip's depth-to-noise ratio (shallow dips are half the deep ones' "
              "depth), pooled over the five shapes:", "",
              "| points a dip | noise | depth / noise | dips | found | false among those found |",
              "|---|---|---|---|---|---|"]
    figures = {}
    durations = sorted({c[2] for c in conditions})
    for duration in durations:
        for noise in NOISES:
            ratios = {}
            false, detected = 0, 0
            for index, condition in enumerate(conditions):
                if condition[2] != duration or condition[3] != noise:
                    continue
                for result in by_condition.get(index, []):
                    false += result["false"]
                    detected += result["detected"]
                    for ratio, (hit, total) in result["found"].items():
                        r = ratios.setdefault(ratio, [0, 0])
                        r[0] += hit
                        r[1] += total
            for ratio in sorted(ratios):
                hit, total = ratios[ratio]
                lines.append(f"| {duration} | {noise} | {ratio:g} | {total} | {pct(hit, total):.2f} % | |")
                figures[(duration, noise, ratio)] = pct(hit, total)
            lines.append(f"| {duration} | {noise} | all | | | {pct(false, detected):.2f} % of {detected} |")
            figures[(duration, noise, "false")] = pct(false, detected)
    lines += ["", "The default minimum depth: deep dips found and false dips by --min-depth, pooled over shapes "
              "and noises, per depth of the deep dips (points a dip: the first of the study's):", "",
              "| deep dips' depth / noise | " + " | ".join(f"min-depth {m:g}" for m in MIN_DEPTHS) + " |",
              "|---|" + "---|" * len(MIN_DEPTHS)]
    for depth in sorted({c[1] for c in conditions}):
        cells = []
        for min_depth in MIN_DEPTHS:
            hit = total = false = detected = 0
            for index, condition in enumerate(conditions):
                if condition[1] != depth or condition[2] != durations[0]:
                    continue
                for result in by_condition.get(index, []):
                    h, n, f, d = result["sweep"][min_depth]
                    hit, total, false, detected = hit + h, total + n, false + f, detected + d
            cells.append(f"{pct(hit, total):.1f} % found, {pct(false, detected):.2f} % false")
        lines.append(f"| {depth:g} | " + " | ".join(cells) + " |")
    lines += ["", "Timing of the deep dips (RMS error of To in points) against kav on windows cut by hand "
              "from the truth, the share of timed dips whose To is the single-window run's to the bit, "
              "and the period:", "",
              "| shape | depth / noise | points a dip | noise | RMS kav-dips | RMS hand-cut | identical | "
              "records with P within 3 sigma_P | median abs(P - P_true) / sigma_P |",
              "|---|---|---|---|---|---|---|---|---|"]
    identical_total, timed_total = 0, 0
    period_hits, goal_period_hits = [], []
    for index, (shape, depth, duration, noise) in enumerate(conditions):
        group = by_condition.get(index, [])
        errors = [e for r in group for e in r["errors"]]
        hand = [e for r in group for e in r["hand_errors"]]
        identical = sum(r["identical"] for r in group)
        timed = sum(r["timed"] for r in group)
        identical_total += identical
        timed_total += timed
        hits = [r["period_hit"] for r in group if not math.isnan(r["period_hit"])]
        ratios = [r["period_ratio"] for r in group if not math.isnan(r["period_ratio"])]
        period_hits += hits
        if depth >= GOAL_DEPTH:
            goal_period_hits += hits
        lines.append(f"| {shape} | {depth:g} | {duration} | {noise} | {rms(errors):.3g} | {rms(hand):.3g} | "
                     f"{identical} of {timed} | {sum(hits):.0f} of {len(group)} | "
                     f"{float(np.median(ratios)) if ratios else math.nan:.2g} |")
    lines.append("")
    goal_found = [figures.get((GOAL_DURATION, noise, GOAL_DEPTH), math.nan) for noise in NOISES]
    goal_false = [figures.get((GOAL_DURATION, noise, "false"), math.nan) for noise in NOISES]
    summary = {
        "found": min(goal_found), "false": max(goal_false),
        "identical": f"{identical_total} of {timed_total}",
        "period": pct(sum(goal_period_hits), len(goal_period_hits)), "period_records": len(goal_period_hits),
        "period_all": pct(sum(period_hits), len(period_hits)), "period_all_records": len(period_hits),
    }
    lines.append(f"Goals at a depth of {GOAL_DEPTH:g} noise units and {GOAL_DURATION} points a dip: found "
                 f"{summary['found']:.2f} % (goal >= 99 %), false {summary['false']:.2f} % (goal <= 1 %); "
                 f"To identical to the single-window run for {summary['identical']} timed dips; "
                 f"|P - P_true| within 3 sigma_P in {summary['period']:.1f} % of the "
                 f"{summary['period_records']} records with deep dips {GOAL_DEPTH:g} noise units deep or more "
                 f"(goal >= 99 %; {summary['period_all']:.1f} % of all {summary['period_all_records']} records "
                 f"with three deep dips timed).")
    return "\n".join(lines), summary


def claims(summary, command):
    return "\n".join([
        f"Made by `{command}` (docs/accuracy/dips_summary.md gives the tables).", "",
        "| claim | figure | what it is |", "|---|---|---|",
        f"| dips_found_10 | {summary['found']:.1f} % | dips 10 noise units deep, 30 points a dip, found "
        f"(the lower of white and red noise) |",
        f"| dips_false_10 | {summary['false']:.2f} % | dips found that are none, records of 10-unit dips, 30 points "
        f"a dip (the higher of white and red noise) |",
        f"| dips_identical | {summary['identical']} | timed dips whose To is the single-window run's, to the bit |",
        f"| dips_period_3_sigma | {summary['period']:.1f} % | records of deep dips 10 noise units deep or more "
        f"with abs(P - P_true) <= 3 sigma_P (of {summary['period_records']}) |"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="CI size: 10000 points, depths 5 and 10, 2 records")
    parser.add_argument("--realisations", type=int)
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--out", help="folder for the summary and the claims")
    arguments = parser.parse_args()
    realisations = arguments.realisations or (QUICK["realisations"] if arguments.quick else FULL_REALISATIONS)
    length = QUICK["length"] if arguments.quick else LENGTH
    scratch = None
    if arguments.out:
        out = arguments.out
    elif arguments.quick:
        out = scratch = tempfile.mkdtemp(prefix="kav-dips-quick-")
    else:
        out = os.path.join(REPOSITORY, "docs", "accuracy")
    os.makedirs(out, exist_ok=True)
    conditions = conditions_of(arguments.quick)
    jobs = [(index, r, condition, length) for index, condition in enumerate(conditions)
            for r in range(realisations)]
    command = "/usr/bin/python3 tools/accuracy/dips_study.py" + (" --quick" if arguments.quick else "")
    started = time.monotonic()
    with multiprocessing.Pool(arguments.jobs, initializer=start_worker) as pool:
        results = pool.map(run_record, jobs, chunksize=1)
    seconds = time.monotonic() - started
    text, summary = summarise(conditions, results, command, seconds, arguments.jobs, realisations, length)
    with open(os.path.join(out, "dips_summary.md"), "w", encoding="utf-8") as f:
        f.write(text + "\n")
    study_files.write_claims(os.path.join(out, "claims.md"), "dips study", claims(summary, command))
    document = os.path.join(REPOSITORY, "docs", "accuracy.md")
    updated = (not arguments.quick and os.path.abspath(out) == os.path.join(REPOSITORY, "docs", "accuracy")
               and study_files.update_document(document, "<!-- dips study: begin -->", "<!-- dips study: end -->",
                                                 text))
    print(f"dips: {len(jobs)} records in {seconds:.1f} s on {arguments.jobs} processes" +
          (f"; results in {out}" if not scratch else "") + (" and docs/accuracy.md" if updated else ""))
    if arguments.quick:
        problems = []
        if not summary["found"] >= 95.0:
            problems.append(f"only {summary['found']:.1f} % of the 10-unit dips found")
        identical, timed = (int(v) for v in summary["identical"].split(" of "))
        if identical != timed or timed == 0:
            problems.append(f"To identical to the single-window run for only {summary['identical']} dips")
        return study_files.quick_check_status("dips", problems, scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
