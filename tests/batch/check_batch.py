#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end checks of kav-batch against kav itself.

Usage: check_batch.py KAV KAV-BATCH EXAMPLES-DIR CASE
CASE is one of: mixed, formats, files_from, reports, usage, progress, assessment, orders, ring.
Each case works in a scratch folder of its own and exits 0 when it passes,
77 (after a line "SKIP: reason") when this machine cannot run it.
"""
import csv
import decimal
import io
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

KAV, BATCH, EXAMPLES, CASE = sys.argv[1:5]
KAV = os.path.abspath(KAV)
BATCH = os.path.abspath(BATCH)
EXAMPLES = os.path.abspath(EXAMPLES)

COLUMNS = ["file", "status", "n", "t_opt", "variance_opt", "rms_opt", "entropy_opt",
           "noise_propagation", "snr", "extremum_opt", "error_opt", "extremum_sym",
           "variance_sym", "error_sym", "warnings"]
# The console summary's labels of the columns after the status, in order.
SUMMARY_LABELS = ["N=", "t(*)=", "Var(Cm)=", "s=", "H(Cm)=", "q(Nr,t)=", "SNR=", "To=",
                  "|e(To)|="]

failures = []
SKIPPED = 77


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode()


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def run_batch(*arguments, stdin=b""):
    done = subprocess.run([BATCH, *arguments], input=stdin, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def make_mixed_series():
    """Good and bad series side by side; returns the names in batch order."""
    for name in ("nine_pairs.dat", "noisy_dip_512.dat", "worst_case_512.dat"):
        shutil.copy(os.path.join(EXAMPLES, name), name)
    write("lf_ends.dat", b"1 16\n2 9\n3 4\n4 9\n5 16\n")
    write("two_pairs.dat", crlf("1 2", "2 1"))
    write("rising.dat", crlf("1 1", "2 2", "3 3", "4 4", "5 5"))
    write("jump.dat", crlf("0 1", "1 0", "1.0000001 3E38", "3 1"))
    write("letter.dat", crlf("1 16", "2 9", "x 4", "4 9", "5 16"))
    write("ties.dat", crlf("1 9", "2 4", "2 3", "3 1", "3 2", "4 4", "5 9"))
    os.mkdir("folder.dat")
    return ["nine_pairs.dat", "missing.dat", "lf_ends.dat", "noisy_dip_512.dat", "two_pairs.dat",
            "rising.dat", "jump.dat", "folder.dat", "letter.dat", "worst_case_512.dat", "ties.dat",
            "no_folder/x.dat"]


def kav_run(series, report):
    """kav's own run: (status cell, summary values or None, report bytes or None)."""
    done = subprocess.run([KAV], input=("%s\n%s\n" % (series, report)).encode(),
                          capture_output=True)
    console = done.stdout.decode("latin-1")
    error = re.search(r"\? Error: (.*)\r\n", console)
    if error:
        code = re.search(r"  Error Code *(\d+)", console)
        status = (code.group(1) + " " if code else "") + error.group(1)
        return status, None, None
    summary = console[console.rindex("FINAL RESULTS"):]
    values = []
    for label in SUMMARY_LABELS:
        match = re.search(re.escape(label) + r" *(\S+)\r\n", summary)
        values.append(match.group(1))
    with open(report, "rb") as f:
        return "ok", values, f.read()


def float32(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def as_kav_prints(value):
    """A float rounded to seven significant digits, halves away from zero."""
    exact = decimal.Decimal(value)
    if exact == 0:
        return exact
    return exact.quantize(decimal.Decimal(1).scaleb(exact.adjusted() - 6), decimal.ROUND_HALF_UP)


def kav_number(text):
    """The value of kav's rendering: "5.023122E-001", "7.3483900", ".0000000"."""
    return decimal.Decimal(text.replace("E", "e"))


def parse_tsv(data):
    lines = data.decode().split("\n")
    if lines[-1] != "":
        fail("table does not end with a line end")
    return [line.split("\t") for line in lines[:-1]]


def check_row_against_kav(row, series):
    report = series.replace("/", "_") + ".kav.rep"
    status, values, report_bytes = kav_run(series, report)
    if row[1] != status:
        fail("%s: status %r, kav shows %r" % (series, row[1], status))
        return
    if values is None:
        # Only the warnings column may hold something: the hint of a failure.
        if any(cell != "" for cell in row[2:COLUMNS.index("warnings")]):
            fail("%s: a failed row has values %r" % (series, row[2:]))
        return
    # N, t(*), Var(Cm), s, H(Cm), q(Nr,t), SNR, To, |e(To)|.
    cells = [row[2]] + row[3:11]
    if int(cells[0]) != int(values[0]):
        fail("%s: N %s, kav %s" % (series, cells[0], values[0]))
    for cell, shown, column in zip(cells[1:], values[1:], COLUMNS[3:11]):
        value = float32(cell)
        if as_kav_prints(value) != kav_number(shown):
            fail("%s: %s %s, kav prints %s" % (series, column, cell, shown))
        if significant_digits(cell) != shortest_digits(value):
            fail("%s: %s %s is not the shortest text of its value" % (series, column, cell))
    ours = os.path.splitext(series)[0] + ".rep"
    with open(ours, "rb") as f:
        if f.read() != report_bytes:
            fail("%s: report differs from kav's" % series)


def significant_digits(text):
    mantissa = re.split("[eE]", text)[0].lstrip("-").replace(".", "")
    return len(mantissa.strip("0")) or 1


def shortest_digits(value):
    """How many significant digits the shortest text of the float32 `value` has."""
    for digits in range(1, 10):
        if float32("%.*e" % (digits - 1, value)) == value:
            return digits
    return 9


def case_mixed():
    names = make_mixed_series()
    status, out, err = run_batch("-j", "1", *names)
    if status != 1:
        fail("exit status %d with failing series, expected 1" % status)
    rows = parse_tsv(out)
    if rows[0] != COLUMNS:
        fail("header %r" % rows[0])
    if [row[0] for row in rows[1:]] != names:
        fail("rows not in input order: %r" % [row[0] for row in rows[1:]])
    for row, series in zip(rows[1:], names):
        if len(row) != len(COLUMNS):
            fail("%s: %d cells" % (series, len(row)))
            continue
        check_row_against_kav(row, series)
    # No report where kav writes none; an old report of a failing series stays.
    for series in ("two_pairs", "rising", "jump", "letter", "lf_ends"):
        if os.path.exists(series + ".rep"):
            fail("%s: a report was written for a failing series" % series)
    write("rising.rep", b"old report\r\n")
    run_batch("-j", "1", "rising.dat")
    with open("rising.rep", "rb") as f:
        if f.read() != b"old report\r\n":
            fail("a failing series damaged an existing report")
    os.unlink("rising.rep")
    # The same table and reports on eight threads, and with the default.
    reports = {}
    for series in names:
        path = os.path.splitext(series)[0] + ".rep"
        if os.path.exists(path):
            with open(path, "rb") as f:
                reports[path] = f.read()
            os.unlink(path)
    many = names * 40
    status_one, out_one, _ = run_batch("-j", "1", *many)
    for jobs in (["-j", "8"], ["-j", "14"], ["--jobs=3"], []):
        for path in reports:
            os.unlink(path)
        status_n, out_n, _ = run_batch(*jobs, *many)
        if (status_n, out_n) != (status_one, out_one):
            fail("%s: table or status differ from --jobs 1" % " ".join(jobs or ["default jobs"]))
        for path, data in reports.items():
            with open(path, "rb") as f:
                if f.read() != data:
                    fail("%s: report %s differs from --jobs 1" % (" ".join(jobs), path))
    if out_one.count(b"\n") != 1 + len(many):
        fail("%d lines for %d series" % (out_one.count(b"\n"), len(many)))
    leftovers = [n for n in os.listdir(".") if ".kav-tmp" in n]
    if leftovers:
        fail("temporary files left: %r" % leftovers)
    if err:
        fail("standard error not empty when it is not a terminal: %r" % err)
    # Only good series: exit status 0.
    status, _, _ = run_batch("nine_pairs.dat", "worst_case_512.dat")
    if status != 0:
        fail("exit status %d when every series succeeded" % status)


def case_formats():
    shutil.copy(os.path.join(EXAMPLES, "nine_pairs.dat"), "nine_pairs.dat")
    odd = ['with,comma.dat', 'with"quote".dat', 'both,"x".dat', 'tab\there.dat', 'line\nend.dat',
           'back\\slash.dat', 'caf\u00e9.dat']
    for name in odd:
        shutil.copy("nine_pairs.dat", name)
    names = ["nine_pairs.dat"] + odd + ["missing, \"quoted\".dat"]
    os.fsencode(names[-1])
    _, tsv, _ = run_batch("--no-reports", *names)
    status, out, _ = run_batch("--no-reports", "--format", "csv", *names)
    if status != 1:
        fail("csv: exit status %d" % status)
    if not out.endswith(b"\r\n") or b"\r\n" not in out.split(b"\r\n", 1)[0] + b"\r\n":
        fail("csv rows do not end with CR LF")
    rows = list(csv.reader(io.StringIO(out.decode(), newline="")))
    if rows[0] != COLUMNS:
        fail("csv header %r" % rows[0])
    if [row[0] for row in rows[1:]] != names:
        fail("csv names read back as %r" % [row[0] for row in rows[1:]])
    if rows[-1][1] != "1032 File not found error in file " + names[-1]:
        fail("csv status of the missing file: %r" % rows[-1][1])
    tsv_rows = parse_tsv(tsv)
    expected_tsv_names = [n.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
                          for n in names]
    if [row[0] for row in tsv_rows[1:]] != expected_tsv_names:
        fail("tsv names %r" % [row[0] for row in tsv_rows[1:]])
    for csv_row, tsv_row in zip(rows[1:], tsv_rows[1:]):
        if csv_row[2:] != tsv_row[2:]:
            fail("csv and tsv values differ: %r %r" % (csv_row, tsv_row))

    # jsonl: every line an object; a byte that is not UTF-8 comes back through
    # os.fsencode.
    raw = b"raw\xff\x01.dat"
    shutil.copy("nine_pairs.dat", raw)
    status, out, _ = run_batch("--no-reports", "--format=jsonl", *names, os.fsdecode(raw))
    lines = out.split(b"\n")
    if lines[-1] != b"":
        fail("jsonl does not end with a line end")
    objects = [json.loads(line) for line in lines[:-1]]
    if [o["file"] for o in objects] != names + [os.fsdecode(raw)]:
        fail("jsonl names %r" % [o["file"] for o in objects])
    if os.fsencode(objects[-1]["file"]) != raw:
        fail("jsonl: the bytes of a name do not come back")
    for o, tsv_row in zip(objects, tsv_rows[1:]):
        if list(o) != COLUMNS:
            fail("jsonl keys %r" % list(o))
        if o["status"] == "ok":
            if (o["n"] != int(tsv_row[2]) or [o[c] for c in COLUMNS[3:-1]] != [float(v) for v in tsv_row[3:-1]]
                    or o["warnings"] != tsv_row[-1]):
                fail("jsonl values differ from tsv: %r" % o)
        elif any(o[c] is not None for c in COLUMNS[2:-1]):
            fail("jsonl: a failed row has values: %r" % o)


def case_files_from():
    names = make_mixed_series()
    write("list.txt", "\n".join(names[:6]).encode() + b"\n\n")
    write("more.txt", "\n".join(names[6:]).encode())
    _, expected, _ = run_batch("--no-reports", *names)
    status, out, err = run_batch("--no-reports", "--files-from", "list.txt", "--files-from=more.txt")
    if (status, out) != (1, expected):
        fail("--files-from gives another table than the names as arguments")
    status, out, err = run_batch("--no-reports", names[0], "-", names[-1],
                                 stdin="\n".join(names[1:-1]).encode() + b"\n")
    if (status, out) != (1, expected):
        fail("names from standard input (-) give another table")
    status, out, err = run_batch("--no-reports", "--files-from", "no_such_list.txt")
    if status != 2 or b"no_such_list.txt" not in err or out:
        fail("a list that cannot be read: status %d, %r, %r" % (status, out, err))
    # A line too long to be a name is a failing row, not the end of the batch.
    write("long.txt", b"nine_pairs.dat\n" + b"a" * 5000 + b"\nnine_pairs.dat\n")
    status, out, err = run_batch("--no-reports", "--files-from", "long.txt")
    rows = parse_tsv(out)
    if status != 1 or len(rows) != 4 or not rows[2][1].startswith("1027 File name error in file aaaa"):
        fail("a 5000-character list line: %r" % rows[2][:2] if len(rows) > 2 else out)
    # A NUL byte ends no name early: the line is refused, nothing is opened.
    write("nul.txt", b"nine_pairs.dat\0x\n")
    status, out, _ = run_batch("--files-from", "nul.txt")
    if status != 1 or parse_tsv(out)[1][1] != "1027 File name error in file nine_pairs.dat^@x":
        fail("a name with a NUL byte: %r" % out)
    if os.path.exists("nine_pairs.rep"):
        fail("a name with a NUL byte wrote the report of another name")
    write("empty.txt", b"")
    status, out, _ = run_batch("--files-from", "empty.txt")
    if status != 0 or out != ("\t".join(COLUMNS) + "\n").encode():
        fail("an empty list: status %d, %r" % (status, out))


def case_reports():
    shutil.copy(os.path.join(EXAMPLES, "nine_pairs.dat"), "nine_pairs.dat")
    os.mkdir("sub")
    shutil.copy("nine_pairs.dat", "sub/nine_pairs.dat")
    shutil.copy("nine_pairs.dat", "sub/series.rep")
    kav_run("nine_pairs.dat", "kav.rep")
    with open("kav.rep", "rb") as f:
        expected = f.read()
    os.mkdir("out")
    status, out, _ = run_batch("--reports", "out", "nine_pairs.dat", "sub/series.rep")
    if status != 0 or sorted(os.listdir("out")) != ["nine_pairs.rep", "series.rep.rep"]:
        fail("--reports: status %d, %r" % (status, sorted(os.listdir("out"))))
    with open("out/nine_pairs.rep", "rb") as f:
        if f.read() != expected:
            fail("--reports: report differs from kav's")
    # A series named .rep keeps its name: its report gets .rep appended.
    run_batch("sub/series.rep")
    with open("sub/series.rep", "rb") as f:
        if f.read() != open("nine_pairs.dat", "rb").read():
            fail("a series named .rep was replaced by its report")
    # The report's name leads to the series itself (a link): refused.
    os.symlink("nine_pairs.dat", "linked.rep")
    shutil.copy("nine_pairs.dat", "linked.dat")
    os.unlink("linked.dat")
    os.link("nine_pairs.dat", "linked.dat")
    status, out, _ = run_batch("linked.dat")
    row = parse_tsv(out)[1]
    if status != 1 or row[1] != "1035 Protected file error in file linked.rep":
        fail("a report that would replace its series: %r" % row[:2])
    if open("nine_pairs.dat", "rb").read() != open("sub/nine_pairs.dat", "rb").read():
        fail("the series was damaged by its own report")
    # A report name that is a folder, a missing reports folder on the way.
    os.mkdir("folder.rep")
    shutil.copy("nine_pairs.dat", "folder.dat")
    status, out, _ = run_batch("folder.dat")
    if parse_tsv(out)[1][1] != "1035 Protected file error in file folder.rep":
        fail("a report name that is a folder: %r" % parse_tsv(out)[1][:2])
    # A report that cannot be written (a link to a full device, written in
    # place) is its series' failure; the batch goes on.
    if os.path.exists("/dev/full"):
        shutil.copy("nine_pairs.dat", "full.dat")
        os.symlink("/dev/full", "full.rep")
        status, out, _ = run_batch("full.dat", "nine_pairs.dat")
        rows = parse_tsv(out)
        if status != 1 or rows[1][1] != "1028 Device full error in file full.rep" or rows[2][1] != "ok":
            fail("a report on a full device: %d %r" % (status, [r[:2] for r in rows[1:]]))
    # --no-reports writes nothing; the same series several times is one report.
    os.mkdir("quiet")
    shutil.copy("nine_pairs.dat", "quiet/a.dat")
    run_batch("--no-reports", "quiet/a.dat")
    if os.listdir("quiet") != ["a.dat"]:
        fail("--no-reports wrote %r" % os.listdir("quiet"))
    status, out, _ = run_batch("-j", "4", *(["quiet/a.dat"] * 50))
    if status != 0 or sorted(os.listdir("quiet")) != ["a.dat", "a.rep"]:
        fail("one series fifty times: status %d, %r" % (status, os.listdir("quiet")))
    # An interruption in the middle leaves no temporary file behind, and every
    # report either whole or not there.
    os.mkdir("many")
    shutil.copy(os.path.join(EXAMPLES, "worst_case_512.dat"), "many/s0.dat")
    count = 20000
    for k in range(1, count):
        os.link("many/s0.dat", "many/s%d.dat" % k)
    batch = subprocess.Popen([BATCH, "-j", "4", "--files-from", "-"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL)
    batch.stdin.write("".join("many/s%d.dat\n" % k for k in range(count)).encode())
    batch.stdin.close()
    # The signal comes once the batch is well under way, however fast it runs.
    deadline = time.monotonic() + 30
    while (sum(n.endswith(".rep") for n in os.listdir("many")) < 100 and batch.poll() is None
           and time.monotonic() < deadline):
        time.sleep(0.01)
    batch.terminate()
    if batch.wait() != -signal.SIGTERM:
        fail("the batch was not ended by SIGTERM (exit status %d)" % batch.returncode)
    names = os.listdir("many")
    if [n for n in names if ".kav-tmp" in n]:
        fail("SIGTERM left temporary files: %r" % [n for n in names if ".kav-tmp" in n][:5])
    kav_run("many/s0.dat", "whole.rep")
    whole = open("whole.rep", "rb").read()
    broken = [n for n in names if n.endswith(".rep") and open("many/" + n, "rb").read() != whole]
    if broken:
        fail("SIGTERM left reports that are not whole: %r" % broken[:5])
    # A report that replaces an existing one is flushed to disk before it takes
    # its place; new reports wait for the one flush of their filesystem at the
    # end (syncfs, which tells whether it failed).
    if shutil.which("strace"):
        os.mkdir("flush")
        for name in ("old", "new"):
            shutil.copy("nine_pairs.dat", "flush/%s.dat" % name)
        write("flush/old.rep", b"old report\r\n")
        # LeakSanitizer cannot work under a tracer: a sanitizer build runs without it here.
        environment = dict(os.environ)
        environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        traced = subprocess.run(["strace", "-f", "-e", "trace=fsync,sync,syncfs", BATCH, "-q", "flush/old.dat",
                                 "flush/new.dat"], capture_output=True, env=environment)
        calls = re.findall(rb"\b(fsync|syncfs|sync)\(", traced.stderr)
        if traced.returncode != 0 or calls != [b"fsync", b"syncfs"]:
            fail("disk flushes of a replaced and a new report: %r" % calls)
    else:
        print("strace is not installed: the disk flushes of reports are not checked")
    # Permission bits of an existing report are kept.
    os.chmod("quiet/a.rep", 0o600)
    run_batch("quiet/a.dat")
    if os.stat("quiet/a.rep").st_mode & 0o777 != 0o600:
        fail("an existing report's permissions were not kept")


def case_usage():
    # Every usage error is the same two lines on standard error, status 2.
    for arguments, expected in [
        ([], "no series given"),
        (["--format", "xml", "a.dat"], "option '--format' takes tsv, csv or jsonl, not 'xml'"),
        (["--jobs", "0", "a.dat"], "option '--jobs' takes a whole number from 1 to 256, not '0'"),
        (["-j", "x", "a.dat"], "option '-j' takes a whole number from 1 to 256, not 'x'"),
        (["--jobs"], "option '--jobs' needs a value"),
        (["--bogus", "a.dat"], "unknown option '--bogus'"),
        (["--no-reports", "--reports", ".", "a.dat"], "--reports and --no-reports exclude each other"),
        (["--reports", "no_such_folder", "a.dat"],
         "option '--reports' takes a folder that exists, not 'no_such_folder'"),
        (["-q=1", "a.dat"], "option '-q' takes no value, not '=1'"),
    ]:
        status, out, err = run_batch(*arguments)
        wanted = ("kav-batch: %s\nTry 'kav-batch --help' for more information.\n" % expected).encode()
        if status != 2 or out or err != wanted:
            fail("%r: status %d, stdout %r, stderr %r" % (arguments, status, out, err))
    status, out, err = run_batch("--help")
    if status != 0 or not out.startswith(b"Usage: kav-batch") or err:
        fail("--help: %d %r" % (status, err))
    status, out, err = run_batch("--version")
    if status != 0 or not re.match(rb"kav-batch \d+\.\d+", out):
        fail("--version: %d %r" % (status, out))
    # "--" ends the options: a series named like an option is a row.
    status, out, _ = run_batch("--", "--bogus")
    if status != 1 or parse_tsv(out)[1][:2] != ["--bogus", "1032 File not found error in file --bogus"]:
        fail("-- then a name: %r" % out)


def open_terminal():
    """A pseudo-terminal's two ends; the case is skipped where none can be
    opened (a machine or chroot without /dev/pts: "out of pty devices")."""
    import pty
    try:
        return pty.openpty()
    except OSError as error:
        print("SKIP: no pseudo-terminal can be opened here (%s)" % error)
        sys.exit(SKIPPED)


def run_on_terminal(*arguments):
    """kav-batch with standard error on a pseudo-terminal; what it showed there."""
    leader, follower = open_terminal()
    done = subprocess.run([BATCH, *arguments], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=follower)
    os.close(follower)
    shown = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    return done.returncode, done.stdout, shown


def case_progress():
    os.close(open_terminal()[0])
    shutil.copy(os.path.join(EXAMPLES, "nine_pairs.dat"), "nine_pairs.dat")
    write("list.txt", b"nine_pairs.dat\nmissing.dat\nnine_pairs.dat\n")
    status, out, shown = run_on_terminal("--no-reports", "--files-from", "list.txt")
    # The last state is always drawn, then erased.
    if b"\r\x1b[K[3/3] nine_pairs.dat, 1 failure" not in shown or not shown.endswith(b"\r\x1b[K"):
        fail("progress line on a terminal: %r" % shown)
    if status != 1 or out.count(b"\n") != 4:
        fail("progress on a terminal changed the table: %d %r" % (status, out))
    _, _, shown = run_on_terminal("-q", "--no-reports", "--files-from", "list.txt")
    if shown:
        fail("-q still shows %r" % shown)
    _, _, shown = run_on_terminal("--no-reports", "nine_pairs.dat")
    if shown:
        fail("one series shows progress: %r" % shown)
    # A name is shown with its control characters escaped; names from
    # standard input have no known count.
    name = "esc\x1b]0;title\x07.dat"
    shutil.copy("nine_pairs.dat", name)
    _, _, shown = run_on_terminal("--no-reports", "-", name)
    if b"[1] esc^[]0;title^G.dat, 0 failures" not in shown or b"\x07" in shown:
        fail("a name with control characters on the terminal: %r" % shown)


def case_assessment():
    """The warnings column and --bootstrap: data beside the numbers, which stay
    as they are; the sigmas the same on any number of threads."""
    names = make_mixed_series()
    write("flat.dat", crlf("1 3", "2 3", "3 3", "4 3", "5 3", "6 3"))
    write("peak.dat", crlf("1 0", "2 1", "3 3", "4 1", "5 0"))
    names += ["flat.dat", "peak.dat"]
    _, plain, _ = run_batch("--no-reports", "-j", "1", *names)
    status, boot, _ = run_batch("--no-reports", "--bootstrap", "30", "-j", "1", *names)
    plain_rows, boot_rows = parse_tsv(plain), parse_tsv(boot)
    if boot_rows[0] != COLUMNS + ["sigma_opt", "sigma_sym"]:
        fail("--bootstrap header %r" % boot_rows[0])
    if [row[:len(COLUMNS)] for row in boot_rows] != plain_rows:
        fail("--bootstrap changed the other columns")
    by_name = {row[0]: row for row in boot_rows[1:]}
    if by_name["flat.dat"][COLUMNS.index("warnings")] != "zero-error":
        fail("flat series warnings %r" % by_name["flat.dat"])
    if by_name["peak.dat"][COLUMNS.index("warnings")] != "peak" or by_name["peak.dat"][-2:] != ["", ""]:
        fail("peak row %r" % by_name["peak.dat"])
    for name in ("nine_pairs.dat", "noisy_dip_512.dat", "worst_case_512.dat"):
        if not all(float(cell) > 0 for cell in by_name[name][-2:]):
            fail("%s: sigmas %r" % (name, by_name[name][-2:]))
    for jobs in (["-j", "4"], ["--jobs=2"]):
        if run_batch("--no-reports", "--bootstrap", "30", *jobs, *names)[:2] != (status, boot):
            fail("--bootstrap on %s differs from --jobs 1" % " ".join(jobs))


def case_orders():
    """Every series starts from what a fresh kav starts from: a null item
    (1,,2 or 3*) reads zero, never the previous series' value, so the rows
    are the same in any order and on any number of threads."""
    adversarial = os.path.join(os.path.dirname(EXAMPLES), "tests", "adversarial")
    names = []
    for folder, files in ((EXAMPLES, ("nine_pairs.dat", "noisy_dip_512.dat", "worst_case_512.dat")),
                          (adversarial, sorted(os.listdir(adversarial)))):
        for name in files:
            shutil.copy(os.path.join(folder, name), name)
            names.append(name)
    own = {
        "null_x.dat": crlf("0 5", "1,,2 1", "3 6", "4 7"),        # x(2) null
        "null_t.dat": crlf("0 5", "1 2", "3 6", ",7", "5 9"),      # t(4) null
        "repeated_nulls.dat": crlf("0 5", "3* 7 8", "1 3", "2 9"),  # x(1), t(2), x(2) null
        "trailing_t.dat": crlf("1 2", "3 4", "5 6", "99"),          # leaves a t beyond its pairs
        "fails_late.dat": crlf("1 2", "3 4", "5 6", "7 8", "9 10", "x"),
        "slash.dat": crlf("0 5", "1 1", "2 2 /", "7 7"),
    }
    for name, data in own.items():
        write(name, data)
        names.append(name)
    alone = {}
    for name in names:
        _, out, _ = run_batch(name)
        alone[name] = parse_tsv(out)[1]
        check_row_against_kav(alone[name], name)
    # Orders that put each null file after every other kind of series.
    nulls = ["null_x.dat", "null_t.dat", "repeated_nulls.dat"]
    others = [n for n in names if n not in nulls]
    orders = [names, names[::-1], [n for pair in zip(others, (nulls * len(others))) for n in pair]]
    for order in orders:
        for jobs in ("1", "8", "14"):
            status, out, _ = run_batch("--no-reports", "-j", jobs, *order)
            rows = parse_tsv(out)[1:]
            if [row[0] for row in rows] != order:
                fail("-j %s: rows out of order" % jobs)
                continue
            for row in rows:
                if row != alone[row[0]]:
                    fail("-j %s: %s gives %r after other series, %r alone" % (jobs, row[0], row[1:4],
                                                                            alone[row[0]][1:4]))


def case_ring():
    """The series in flight at the ring's edges, the table bit for bit the
    one of --jobs 1 on 2, 8 and 14 threads (rings of 64, 256 and 448
    series): a list longer than every ring, failing rows among the good
    ones, a slow series at its head (a FIFO written later) while the threads
    run a whole ring ahead of it, and a last series on its own."""
    names = make_mixed_series()
    listed = ["late.dat"] + names * 40 + ["two_pairs.dat"]
    reference = {}
    for jobs in ("1", "2", "8", "14"):
        for formats in ((), ("--format", "jsonl")):
            if os.path.lexists("late.dat"):
                os.unlink("late.dat")
            writer = None
            if jobs == "1":
                shutil.copy("nine_pairs.dat", "late.dat")
            else:
                os.mkfifo("late.dat")
                writer = subprocess.Popen(["timeout", "60", "sh", "-c", "sleep 0.5; cat nine_pairs.dat > late.dat"])
            status, out, err = run_batch("--no-reports", "-j", jobs, *formats, *listed)
            if writer is not None:
                writer.wait()
            if err:
                fail("-j %s: standard error %r" % (jobs, err))
            if jobs == "1":
                reference[formats] = (status, out)
                if status != 1 or out.count(b"\n") != len(listed) + (0 if formats else 1):
                    fail("-j 1 %s: %d lines, status %d" % (" ".join(formats), out.count(b"\n"), status))
            elif (status, out) != reference[formats]:
                fail("-j %s %s: table or status differ from --jobs 1" % (jobs, " ".join(formats)))

CASES = {"mixed": case_mixed, "formats": case_formats, "files_from": case_files_from,
         "reports": case_reports, "usage": case_usage, "progress": case_progress,
         "assessment": case_assessment, "orders": case_orders, "ring": case_ring}

with tempfile.TemporaryDirectory() as work:
    os.chdir(work)
    CASES[CASE]()
sys.exit(1 if failures else 0)
