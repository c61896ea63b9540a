#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end checks of kav-dips against kav-import, kav and kav-batch.

Usage: check_dips.py KAV KAV-IMPORT KAV-BATCH KAV-DIPS

Records of many dips are written with a seeded generator. Each dip kav-dips
times must be the dip that `kav-import --range T1:T2 [--every K]` followed by
kav gives: its report byte for byte (kav's own run), its To bit for bit
(kav-batch's shortest text of it, plus the offset kav-import subtracted).
Exits 0 when every check passes.
"""
import csv
import decimal
import io
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

KAV, IMPORT, BATCH, DIPS = (os.path.abspath(p) for p in sys.argv[1:5])
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def dip_profile(distance, half_width):
    """A smooth dip of unit depth: 1 - (d / w)^2 inside, 0 outside."""
    return max(0.0, 1.0 - (distance / half_width) ** 2)


def write_record(path, n, centres, half_width, depths, step=0.5, start=1700000000.0, noise=1.0,
                 gaps=(), seed=1, stamps=False):
    """A record: t = start + i * step (gaps: (i, shift) moves rows from i on),
    x = 100 + noise minus each dip of its depth."""
    rng = random.Random(seed)
    rows = []
    shift = 0.0
    for i in range(n):
        for at, by in gaps:
            if i == at:
                shift += by
        t = start + i * step + shift
        x = 100.0 + rng.gauss(0.0, noise)
        widths = half_width if isinstance(half_width, list) else [half_width] * len(centres)
        for centre, depth, width in zip(centres, depths, widths):
            x -= depth * dip_profile(abs(t - centre), width)
        rows.append((t, x))
    with open(path, "w") as f:
        if stamps:
            f.write("time;value\n")
            for t, x in rows:
                seconds = t - start
                f.write("2026-03-01T%02d:%02d:%06.3f;%s\n" % (seconds // 3600, seconds % 3600 // 60,
                                                              seconds % 60, ("%.4f" % x).replace(".", ",")))
        else:
            f.write("time,flux\n")
            for t, x in rows:
                f.write("%.2f,%.4f\n" % (t, x))
    return rows


def run(*arguments, expect=None):
    done = subprocess.run(list(arguments), capture_output=True, stdin=subprocess.DEVNULL)
    if expect is not None and done.returncode != expect:
        fail("%s: exit %d, expected %d: %s" % (" ".join(arguments), done.returncode, expect,
                                              done.stderr.decode(errors="replace")))
    return done


def table(done):
    return list(csv.DictReader(io.StringIO(done.stdout.decode()), delimiter="\t"))


def kav_report(series, report):
    subprocess.run([KAV], input=("%s\n%s\n" % (series, report)).encode(), capture_output=True)
    with open(report, "rb") as f:
        return f.read()


def check_against_kav(record, rows, reports, t_values, extra=()):
    """Each timed dip redone by hand: kav-import --range, then kav and kav-batch."""
    timed = 0
    for row in rows:
        if row["status"] != "ok":
            continue
        low, high = decimal.Decimal(row["t_from"]), decimal.Decimal(row["t_to"])
        count = sum(1 for t in t_values if low <= t <= high)
        every = -(-count // 512)
        series = "h%s.dat" % row["dip"]
        arguments = [IMPORT, record, series, "--range", "%s:%s" % (row["t_from"], row["t_to"]), *extra]
        if every > 1:
            arguments += ["--every", str(every)]
        done = run(*arguments, expect=0)
        said = (done.stdout + done.stderr).decode()
        offset = re.search(r"t written as t − (\S+):", said)
        offset = decimal.Decimal(offset.group(1)) if offset else decimal.Decimal(0)
        ours = os.path.join(reports, os.path.splitext(os.path.basename(record))[0] + ".dip%s.rep" % row["dip"])
        with open(ours, "rb") as f:
            if f.read() != kav_report(series, "h%s.rep" % row["dip"]):
                fail("%s dip %s: report differs from kav's on kav-import's window" % (record, row["dip"]))
        batch = table(run(BATCH, "--no-reports", "-q", series, expect=0))[0]
        for column in ("extremum_opt", "extremum_sym"):
            if decimal.Decimal(row[column]) != decimal.Decimal(batch[column]) + offset:
                fail("%s dip %s: %s %s, kav gives %s + %s" % (record, row["dip"], column, row[column],
                                                             batch[column], offset))
        for column in ("n", "error_opt", "snr", "warnings"):
            if row[column] != batch[column]:
                fail("%s dip %s: %s %r, kav-batch %r" % (record, row["dip"], column, row[column], batch[column]))
        timed += 1
    return timed


def case_identity():
    # 40 dips 12 deep on unit noise, a gap of 60 s taking the 21st away.
    centres = [1700000050.0 + 125.0 * k for k in range(40)]
    write_record("record.csv", 10400, centres, 7.5, [12.0] * 40, gaps=[(5000, 60.0)])
    # The wide dip: 400 s either side, 1600 rows, thinned to every 4th.
    write_record("wide.csv", 8000, [1700000500.0, 1700001500.0], [7.5, 400.0], [12.0, 15.0])
    for record in ("record.csv", "wide.csv"):
        os.makedirs("reports_" + record, exist_ok=True)
        # The wide dip needs blocks of the baseline wider than itself.
        done = run(DIPS, record, "--reports", "reports_" + record,
                   *(["--baseline-block", "500"] if record == "wide.csv" else []))
        rows = table(done)
        t_values = [decimal.Decimal(line.split(",")[0]) for line in open(record).read().splitlines()[1:]]
        timed = check_against_kav(record, rows, "reports_" + record, t_values)
        if timed != (39 if record == "record.csv" else 2):
            fail("%s: %d dips timed: %r" % (record, timed, [row["status"] for row in rows]))
        if record == "wide.csv" and not any(int(row["n"] or 0) > 400 for row in rows):
            fail("wide.csv: no window of the wide dip thinned to near 512")
    # kav-import's options in its words, handed to both: a given offset and the
    # columns by name.
    os.makedirs("reports_given", exist_ok=True)
    given = ("--time-offset", "1700000000", "--columns", "time,flux")
    rows = table(run(DIPS, "record.csv", "--reports", "reports_given", *given, expect=0))
    t_values = [decimal.Decimal(line.split(",")[0]) for line in open("record.csv").read().splitlines()[1:]]
    if check_against_kav("record.csv", rows, "reports_given", t_values, given) != 39:
        fail("record.csv with a given offset: not 39 dips timed")
    return


def case_refusals():
    # Dips at the very start, on both sides of a gap and at the end: refused,
    # with the reason; the ones between timed.
    # Rows 0..999 hold t 0..499.5 s, rows 1000..1999 t 600..1099.5 s.
    centres = [1700000000.5, 1700000200.0, 1700000493.0, 1700000607.0, 1700000800.0, 1700001095.0]
    write_record("edges.csv", 2000, centres, 7.5, [12.0] * 6, gaps=[(1000, 100.0)])
    done = run(DIPS, "edges.csv", expect=1)
    rows = table(done)
    statuses = [row["status"] for row in rows]
    expected = ["refused: its first flank runs back to the record's start",
                "ok",
                "refused: its second flank runs on to a gap",
                "refused: its first flank runs back to a gap",
                "ok",
                "refused: its second flank runs on to the record's end"]
    if len(statuses) != len(expected) or any(not s.startswith(e) for s, e in zip(statuses, expected)):
        fail("edges.csv: statuses %r" % statuses)
    for row in rows:
        if row["status"] != "ok" and any(row[c] for c in ("n", "extremum_opt", "t_from")):
            fail("edges.csv: a refused dip has values: %r" % row)


def case_time_stamps():
    # ISO stamps and decimal commas: t is seconds since the first stamp, no offset.
    centres = [1700000040.0 + 100.0 * k for k in range(12)]
    write_record("stamps.csv", 2400, centres, 6.0, [10.0] * 12, stamps=True)
    os.makedirs("reports_stamps", exist_ok=True)
    rows = table(run(DIPS, "stamps.csv", "--reports", "reports_stamps", expect=0))
    t_values = [decimal.Decimal(i) * decimal.Decimal("0.5") for i in range(2400)]
    if check_against_kav("stamps.csv", rows, "reports_stamps", t_values) != 12:
        fail("stamps.csv: not 12 dips timed: %r" % [row["status"] for row in rows])


def case_stamp_cells():
    # A date and a time in two cells, the dates day first, decimal commas:
    # kav-import's --columns Date+Time,Value and --date-order, handed to both.
    rng = random.Random(6)
    with open("cells.csv", "w") as f:
        f.write("Date;Time;Value\n")
        for i in range(3000):
            s = 2 * i
            x = 100.0 + rng.gauss(0.0, 1.0) - 12.0 * dip_profile(abs(i % 150 - 75), 10.0)
            f.write("04.01.2027;%02d:%02d:%02d;%s\n" % (s // 3600, s % 3600 // 60, s % 60,
                                                        ("%.3f" % x).replace(".", ",")))
    given = ("--columns", "Date+Time,Value", "--date-order", "dmy")
    os.makedirs("reports_cells", exist_ok=True)
    rows = table(run(DIPS, "cells.csv", "--reports", "reports_cells", *given, expect=0))
    t_values = [decimal.Decimal(2 * i) for i in range(3000)]
    if check_against_kav("cells.csv", rows, "reports_cells", t_values, given) != 20:
        fail("cells.csv: not 20 dips timed: %r" % [row["status"] for row in rows])


def case_period():
    # Deep dips every 50 s, shallow ones half a period later, a period known.
    period, epoch = 50.0, 1700000031.25
    centres, depths = [], []
    for e in range(60):
        centres += [epoch + period * e, epoch + period * (e + 0.5)]
        depths += [20.0, 8.0]
    write_record("binary.csv", 6200, centres, 4.0, depths, seed=3)
    done = run(DIPS, "binary.csv", "--period", "auto", expect=0)
    rows = table(done)
    said = done.stderr.decode()
    match = re.search(r"period (\S+) ± (\S+), epoch (\S+) ± (\S+), (\d+) dips, χ²/dof (\S+)", said)
    if not match:
        fail("binary.csv: no summary line in %r" % said)
        return
    p, sigma_p = float(match.group(1)), float(match.group(2))
    if not abs(p - period) <= 3 * sigma_p or not sigma_p < 1e-2:
        fail("binary.csv: period %s ± %s, truth %s" % (p, sigma_p, period))
    if int(match.group(5)) != 60:
        fail("binary.csv: %s deep dips fitted" % match.group(5))
    classes = [row["class"] for row in rows]
    if classes != ["deep", "shallow"] * 60:
        fail("binary.csv: classes %r" % classes[:10])
    for row in rows:
        cycle = float(row["cycle"])
        if (row["class"] == "deep") != (cycle == int(cycle)):
            fail("binary.csv: dip %s of class %s at cycle %s" % (row["dip"], row["class"], row["cycle"]))
        if abs(float(row["residual"])) > 1.0:
            fail("binary.csv: dip %s residual %s" % (row["dip"], row["residual"]))
    # A given period and epoch: windows at the predicted times, both classes,
    # cycles from that epoch; the one half a period before the record's start
    # refused.
    rows = table(run(DIPS, "binary.csv", "--period", "50", "--epoch", str(epoch + 10 * period), expect=1))
    cycles = [(row["cycle"], row["class"], row["status"][:8]) for row in rows[:3]]
    if cycles != [("-10.5", "shallow", "refused:"), ("-10", "deep", "ok"), ("-9.5", "shallow", "ok")]:
        fail("binary.csv --period 50 --epoch: %r" % cycles)
    for row in rows[1:60]:
        centre = epoch + period * (float(row["cycle"]) + 10)
        if abs(float(row["extremum_opt"]) - centre) > 1.0:
            fail("binary.csv --period 50: dip %s at %s, predicted %s" % (row["dip"], row["extremum_opt"], centre))
    # A period that lengthens: the quadratic term found.
    centres = [1700000000.0 + 40.0 * e + 0.004 * e * e + 10.0 for e in range(100)]
    write_record("changing.csv", 8200, centres, 4.0, [20.0] * 100, seed=4)
    said = run(DIPS, "changing.csv", "--period", "auto", "--fit", "quadratic", expect=0).stderr.decode()
    match = re.search(r"quadratic term (\S+) ± (\S+) \((\S+) sigma\)", said)
    if not match or not abs(float(match.group(1)) - 0.004) <= 3 * float(match.group(2)) or float(match.group(3)) < 10:
        fail("changing.csv: %r" % said)


def case_formats():
    centres = [1700000050.0 + 125.0 * k for k in range(6)]
    write_record("small.csv", 1600, centres, 7.5, [12.0] * 6)
    tsv = table(run(DIPS, "small.csv", expect=0))
    done = run(DIPS, "small.csv", "--format", "csv", expect=0)
    if b"\r\n" not in done.stdout:
        fail("csv: rows do not end in CR LF")
    as_csv = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    as_json = [json.loads(line) for line in run(DIPS, "small.csv", "--format=jsonl", expect=0).stdout.splitlines()]
    for a, b, c in zip(tsv, as_csv, as_json):
        if a != b or a["extremum_opt"] != str(c["extremum_opt"]) or c["residual"] is not None:
            fail("formats differ: %r %r %r" % (a, b, c))
    # With the bootstrap, the fit is weighted.
    done = run(DIPS, "small.csv", "--bootstrap", "20", "--period", "auto", expect=0)
    rows = table(done)
    if any(not row["sigma_opt"] for row in rows) or "(equal weights" in done.stderr.decode():
        fail("--bootstrap: %r %r" % ([row["sigma_opt"] for row in rows], done.stderr))


def case_picture():
    # The record, every window and To, the residuals of both classes with
    # their error bars; rendered where rsvg-convert is installed.
    done = run(DIPS, "binary.csv", "--period", "auto", "--bootstrap", "10", "--picture", "binary.svg", expect=0)
    rows = table(done)
    svg = open("binary.svg").read()
    counts = {name: len(re.findall(pattern, svg)) for name, pattern in [
        ("windows", r'<rect class="window'), ("To", r'class="extremum-opt"'), ("deep", r'<circle class="deep"'),
        ("shallow", r'<rect class="shallow"'), ("error bars", r'class="error-bar"')]}
    expected = {"windows": len(rows), "To": len(rows), "deep": 60, "shallow": 60, "error bars": len(rows)}
    if counts != expected:
        fail("binary.svg: %r, expected %r" % (counts, expected))
    if "<title>KAV dips: binary.csv</title>" not in svg or "period " not in svg:
        fail("binary.svg: no title or no fit line")
    if shutil.which("rsvg-convert"):
        rendered = subprocess.run(["rsvg-convert", "binary.svg", "-o", "binary.png"], capture_output=True)
        if rendered.returncode != 0 or rendered.stderr:
            fail("rsvg-convert: %r" % rendered.stderr)
    # Never in the record's place.
    done = run(DIPS, "binary.csv", "--picture", "binary.csv", expect=1)
    if b"cannot write binary.csv" not in done.stderr or os.path.getsize("binary.csv") < 100000:
        fail("a picture in the record's place: %r" % done.stderr)


def case_flush():
    # New reports reach the disk with one flush of their filesystem at the end,
    # not one each; a report that replaces a file is flushed before it does.
    if not shutil.which("strace"):
        return
    os.makedirs("flushed", exist_ok=True)
    # LeakSanitizer cannot work under a tracer: a sanitizer build runs without it here.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    for round, (fsyncs, syncfs) in enumerate([(0, 1), (6, 1)]):
        traced = subprocess.run(["strace", "-f", "-e", "trace=fsync,syncfs", "-o", "trace.txt", DIPS, "small.csv",
                                 "--reports", "flushed"], capture_output=True, env=environment)
        calls = [line.split()[1].split("(")[0] for line in open("trace.txt") if "(" in line]
        if traced.returncode != 0 or (calls.count("fsync"), calls.count("syncfs")) != (fsyncs, syncfs):
            fail("reports flushed, round %d: %d fsync, %d syncfs" % (round, calls.count("fsync"),
                                                                     calls.count("syncfs")))


def case_usage():
    for arguments, message in [
            (["small.csv", "--bogus"], "kav-dips: unknown option '--bogus'\n"),
            (["small.csv", "--format", "xml"], "kav-dips: option '--format' takes tsv, csv or jsonl, not 'xml'\n"),
            # kav-import's options with its words.
            (["small.csv", "--delimiter", "pipe"],
             "kav-dips: option '--delimiter' takes comma, semicolon, tab or blanks, not 'pipe'\n"),
            (["small.csv", "--every=2"],
             "kav-dips: option '--every' chooses the rows of one series: kav-dips cuts each dip's window "
             "itself\n"),
            (["small.csv", "--epoch", "3"], "kav-dips: option '--epoch' needs '--period'\n"),
            ([], "kav-dips: no record named\n"),
            (["small.csv", "--min-depth"], "kav-dips: option '--min-depth' needs a value\n")]:
        done = run(DIPS, *arguments, expect=2)
        if done.stderr.decode() != message + "Try 'kav-dips --help' for more information.\n" or done.stdout:
            fail("%r: %r" % (arguments, done.stderr))
    done = run(DIPS, "--version", expect=0)
    if not re.fullmatch(rb"kav-dips \d+\.\d+(\.\d+)?\n", done.stdout):
        fail("--version: %r" % done.stdout)
    for arguments in (["--help"], ["small.csv", "-h", "--bogus"]):
        done = run(DIPS, *arguments, expect=0)
        if not done.stdout.startswith(b"Usage: kav-dips RECORD [OPTION]...\n") or done.stderr:
            fail("%r: %r" % (arguments, done.stdout[:80]))
    # Control bytes in an option are shown, never sent to the terminal.
    done = run(DIPS, "small.csv", "--\x1b]0;x\x07", expect=2)
    if b"\x1b" in done.stderr or b"\x07" in done.stderr or b"'--^[]0;x^G'" not in done.stderr:
        fail("a hostile option: %r" % done.stderr)
    done = run(DIPS, "missing.csv", expect=1)
    if not done.stderr.startswith(b"kav-dips: cannot open missing.csv: "):
        fail("missing record: %r" % done.stderr)
    # A period that would predict more windows than rows, or cycle numbers a
    # double cannot count in halves, is refused before any window.
    for arguments in (["--period", "1e-300"], ["--period", "50", "--epoch", "1e300"]):
        done = run(DIPS, "small.csv", *arguments, expect=1)
        if b"predicts more dips than the record has rows" not in done.stderr or done.stdout:
            fail("%r: %r" % (arguments, done.stderr))
    # A record going back in time is refused with its line.
    with open("backwards.csv", "w") as f:
        f.write("t,x\n" + "".join("%d,%d\n" % (t, 1) for t in [1, 2, 3, 2, 5]))
    done = run(DIPS, "backwards.csv", expect=1)
    if b"backwards.csv:5: t goes back in time" not in done.stderr:
        fail("backwards record: %r" % done.stderr)


with tempfile.TemporaryDirectory() as scratch:
    os.chdir(scratch)
    for case in (case_identity, case_refusals, case_time_stamps, case_stamp_cells, case_period, case_picture,
                 case_formats, case_flush, case_usage):
        case()
if failures:
    sys.exit(1)
print("dips: all checks passed")
