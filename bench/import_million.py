#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kav-import on a table of a million rows: the seconds it takes.

Writes a table of ROWS rows "t,x" (t in steps of 0.01 written %.2f, x a dip
0.3 deep and 300 wide in t on 1 with noise 0.01, written %.6f: 17 MB for a
million) into a scratch folder, then times kav-import on it (wall clock and
CPU of the child, the median of ROUNDS runs): with --trim-to-dip (every row
read, the dip found; refused, as more rows are left than kav reads) and with
--every 2000. Given a second program (another build, to compare), the two
are run in turn, one after the other each round, and the ratio FIRST/SECOND
of each round's pair is given as its median too.

Usage: /usr/bin/python3 bench/import_million.py KAV-IMPORT [OTHER-KAV-IMPORT] [ROWS [ROUNDS]]
"""
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def write_table(path, rows):
    rng = random.Random(1)
    middle = rows * 0.005
    with open(path, "w") as f:
        f.write("t,x\n")
        for i in range(rows):
            t = i * 0.01
            x = 1.0 - 0.3 * math.exp(-(((t - middle) / 300.0) ** 2)) + rng.gauss(0.0, 0.01)
            f.write(f"{t:.2f},{x:.6f}\n")


def timed(arguments, output):
    if os.path.exists(output):
        os.remove(output)  # kav-import replaces no series file
    with open(output + ".err", "w+b") as errors:
        started = time.monotonic()
        child = subprocess.Popen(arguments + [output], stdout=subprocess.DEVNULL, stderr=errors)
        # The child's own figures (not the largest of all children so far).
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - started
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode not in (0, 1):
            errors.seek(0)
            sys.exit(f"{arguments}: exit {child.returncode}: {errors.read().decode()}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def summary(runs):
    walls = [r[0] for r in runs]
    return (f"{statistics.median(walls):.2f} s wall ({min(walls):.2f} to {max(walls):.2f}), "
            f"{statistics.median(r[1] for r in runs):.2f} s CPU, peak {runs[-1][2] / 1024:.0f} MiB")


def main():
    arguments = sys.argv[1:]
    if not arguments:
        sys.exit(__doc__)
    programs = [os.path.abspath(arguments.pop(0))]
    if arguments and not arguments[0].isdigit():
        programs.append(os.path.abspath(arguments.pop(0)))
    rows = int(arguments[0]) if arguments else 1000000
    rounds = int(arguments[1]) if len(arguments) > 1 else 5
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "million.csv")
        output = os.path.join(folder, "million.dat")
        write_table(table, rows)
        size = os.path.getsize(table)
        for name, extra in (("--trim-to-dip", ["--trim-to-dip"]), ("--every 2000", ["--every", "2000"])):
            runs = [[] for _ in programs]
            for _ in range(rounds):
                for k, program in enumerate(programs):
                    runs[k].append(timed([program, *extra, table], output))
            print(f"{rows} rows ({size / 1e6:.1f} MB), {name}: {summary(runs[0])} (median of {rounds})")
            if len(programs) > 1:
                ratios = [a[0] / b[0] for a, b in zip(runs[0], runs[1])]
                print(f"  against {programs[1]}: {summary(runs[1])}; ratio {statistics.median(ratios):.2f} "
                      f"({min(ratios):.2f} to {max(ratios):.2f})")


if __name__ == "__main__":
    main()
