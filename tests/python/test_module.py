# SPDX-License-Identifier: MIT
"""The Python module against the program itself: the same report and summary
bytes for the examples and for seeded generated series, every scalar the
value kav prints, every failure with kav's block, the input rules, read-only
float32 arrays, and analyses on several threads at once.

Run by CTest with PYTHONPATH holding the module, KAV_PROGRAM naming the kav
program and KAV_SOURCE_DIR the project."""

import concurrent.futures
import decimal
import os
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest

import kav
from series_samples import generated_series, write_series

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
PROGRAM = os.environ["KAV_PROGRAM"]
CLOSING = "** Program KAV executed !! **\r\n"


def run_program(folder, series_name):
    """kav on a series file of `folder`: its console text, exit status and report."""
    done = subprocess.run([PROGRAM], input=f"{series_name}\nout.rep\n".encode(), cwd=folder,
                          capture_output=True, timeout=60, check=False)
    report = folder / "out.rep"
    text = report.read_bytes().decode() if report.exists() else None
    if report.exists():
        report.unlink()
    return done.stdout.decode(), done.returncode, text


def printed_values(console):
    """The final results as the summary prints them, by label."""
    values = {}
    for line in console.split("\r\n"):
        match = re.match(r"^(.*?)=\s*(\S+)$", line)
        if match:
            values[match.group(1).strip()] = match.group(2)
    return values


def seven_digits(value):
    """A float32 to seven significant digits, halves away from zero, as kav rounds."""
    exact = decimal.Decimal(float(value))
    if exact == 0:
        return exact
    shift = exact.adjusted() - 6
    return exact.scaleb(-shift).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP).scaleb(shift)


def kav_number(text):
    # kav writes exponents as E-002 and may drop the leading zero (.0000000).
    return decimal.Decimal(text.replace("E", "e"))


@pytest.mark.parametrize("name", sorted(p.name for p in (SOURCE / "examples").glob("*.dat")))
def test_examples_give_the_programs_bytes(name, tmp_path):
    series = SOURCE / "examples" / name
    (tmp_path / name).write_bytes(series.read_bytes())
    console, status, report = run_program(tmp_path, name)
    assert status == 0, console
    analysis = kav.analyse(*kav.read_series(series))
    assert analysis.report() == report
    assert console.endswith(analysis.summary() + CLOSING)


def test_generated_series_give_the_programs_bytes_and_values(tmp_path):
    complete = 0
    for seed in range(1, 41):
        t, x = generated_series(seed)
        write_series(tmp_path / "s.dat", t, x)
        read_t, read_x = kav.read_series(tmp_path / "s.dat")
        assert read_t.tobytes() == t.tobytes() and read_x.tobytes() == x.tobytes()
        console, status, report = run_program(tmp_path, "s.dat")
        try:
            analysis = kav.analyse(t, x)
        except kav.KavError as error:
            assert status == 1 and console.endswith("\r\n" + error.block), seed
            continue
        assert status == 0, console
        assert analysis.report() == report, seed
        assert console.endswith(analysis.summary() + CLOSING), seed
        printed = printed_values(console)
        symmetric = printed_values(report)
        scalars = {
            "Number of Data Points:           N": analysis.point_count,
            "Optimal Parameter:            t(*)": analysis.optimal_weight,
            "Minimum Centroid Variance: Var(Cm)": analysis.variance,
            "Centroids r.m.s.:                s": analysis.rms,
            "Entropy of the Centroids     H(Cm)": analysis.entropy,
            "Noise Propagation Function q(Nr,t)": analysis.noise_propagation,
            "Signal to Noise Ratio          SNR": analysis.snr,
            "Optimal Extremum Point:    To": analysis.extremum,
            "Computed Error:       |e(To)|": analysis.error,
        }
        for label, value in scalars.items():
            assert seven_digits(value) == kav_number(printed[label]), (seed, label, value, printed[label])
        # The symmetric solution is printed in the report only.
        symmetric_scalars = {
            "Optimum under Symmetry :  To(.5)": analysis.symmetric_extremum,
            "Computed Error :         |e(To)|": analysis.symmetric_error,
            "Centroid Variance :  Var{To(.5)}": analysis.symmetric_variance,
            "Centroids r.m.s.:              s": analysis.symmetric_rms,
            "Differential Entropy        H(c)": analysis.symmetric_entropy,
        }
        for label, value in symmetric_scalars.items():
            assert seven_digits(value) == kav_number(symmetric[label]), (seed, label, value, symmetric[label])
        complete += 1
    assert complete >= 30


@pytest.mark.parametrize("case, series, code, status", [
    ("too_few_points", "two.dat", 0, 0),
    ("no_level_set", "rise.dat", 0, 0),
    ("overflow", "jump.dat", 2101, 0),
    ("data_format", "bad.dat", 1236, 14),
    ("list_directed", "rep.dat", 1282, 17),
    ("missing_series", "nope.dat", 1032, 10),
])
def test_failures_carry_the_programs_block(case, series, code, status, monkeypatch):
    folder = SOURCE / "tests" / "golden" / "cases" / case
    console = (folder / "expected" / "console").read_bytes().decode()
    monkeypatch.chdir(folder / "input" if (folder / "input").exists() else folder)
    with pytest.raises(kav.KavError) as raised:
        kav.analyse(*kav.read_series(series))
    error = raised.value
    assert console.endswith("\r\n" + error.block)
    assert (error.code, error.status) == (code, status)
    assert error.block.startswith("? Error: " + error.message + "\r\n")
    assert str(error) == error.message
    assert error.kind == ("refusal" if code == 0 else "arithmetic" if code > 2000 else "io")


def test_input_rules():
    with pytest.raises(ValueError, match=r"x\[1\] = inf is not a finite number"):
        kav.analyse([0, 1, 2], [1, np.inf, 1])
    with pytest.raises(ValueError, match=r"t\[2\] = nan is not a finite number"):
        kav.analyse([0, 1, np.nan], [1, 0, 1])
    with pytest.raises(ValueError, match=r"x\[0\] = 1e\+39 does not fit float32"):
        kav.analyse([0, 1, 2], [1e39, 0, 1])
    with pytest.raises(ValueError, match="differ in length"):
        kav.analyse([0, 1, 2], [1, 0])
    with pytest.raises(ValueError, match="one-dimensional"):
        kav.analyse([[0, 1, 2]], [[1, 0, 1]])
    with pytest.raises(kav.KavError, match="Too many data points: N=513, at most 512 can be analysed"):
        kav.analyse(np.arange(513.0), np.ones(513))
    # Lists, integers and float64 are converted to float32 once.
    as_list = kav.analyse([1, 2, 3, 4, 5], [3, 1, 0, 1, 3])
    as_float32 = kav.analyse(np.float32([1, 2, 3, 4, 5]), np.float32([3, 1, 0, 1, 3]))
    assert as_list.report() == as_float32.report()


@pytest.mark.parametrize("given, error, words", [
    (np.ma.masked_array([1.0, 2, 3, 4, 5], [0, 1, 0, 0, 0]), TypeError, "masked array"),
    (np.ma.masked_array([1.0, 2, 3, 4, 5]), TypeError, "masked array"),
    (np.array([1 + 2j, 2, 3, 4, 5]), TypeError, "complex numbers"),
    (["1", "2", "3", "4", "5"], TypeError, "strings or bytes"),
    (np.array([b"1", b"2", b"3", b"4", b"5"]), TypeError, "strings or bytes"),
    ("12345", TypeError, "is a string"),
    (b"12345", TypeError, "is a string"),
    (np.array([1, 2, 3, 4, 5], dtype=object), TypeError, "Python objects"),
    ([decimal.Decimal(1), 2, 3, 4, 5], TypeError, "Python objects"),
])
def test_what_would_be_misread_is_refused(given, error, words):
    with pytest.raises(error, match=words):
        kav.analyse(given, [3, 1, 0, 1, 3])
    with pytest.raises(error, match=words):
        kav.bootstrap(given, [3, 1, 0, 1, 3], replicates=2)
    with pytest.raises(error, match=words):
        kav.trim_to_dip(given, [3, 1, 0, 1, 3])
    with pytest.raises(error, match=words.replace("t\\[", "x\\[")):
        kav.analyse([1, 2, 3, 4, 5], given)


@pytest.mark.parametrize("given, words", [
    ([2**24 + 1, 2, 3, 4, 5], r"x\[0\] = 16777217 is an integer that float32 cannot hold exactly: kav analyses "
                              r"the nearest float32, 16777216"),
    ([1, 2, 3, 4, -(2**24) - 1], r"x\[4\] = -16777217 is an integer"),
    ([2**53 + 1, 2, 3, 4, 5], r"x\[0\] = 9007199254740993 is an integer"),
    (np.array([2**64 - 1, 2, 3, 4, 5], dtype=np.uint64), r"x\[0\] = 18446744073709551615 is an integer"),
])
def test_integers_that_float32_cannot_hold_give_the_precision_warning(given, words):
    with pytest.warns(kav.PrecisionWarning, match=words):
        try:
            kav.analyse([1, 2, 3, 4, 5], given)
        except kav.KavError:
            pass
    # t follows the rule of t (distinct t that become equal, or one moved by
    # more than 1/1000 of the median step).
    with pytest.warns(kav.PrecisionWarning):
        try:
            kav.analyse(given, [3, 1, 0, 1, 3])
        except kav.KavError:
            pass


def test_integers_are_rounded_once():
    # 2**24 + 2 and 2**30 are float32 values; so is every integer up to 2**24.
    dip = [2**31, 2**24 + 2, 2**24 - 1, 2**24, 2**30]
    exact = kav.analyse([1, 2, 3, 4, 5], dip)
    floats = kav.analyse([1, 2, 3, 4, 5], np.float32(dip))
    assert exact.report() == floats.report()
    # 2**53 + k 2**31 + 2**29 + 1 lies just above the midpoint between two
    # float32 values: rounded once it goes up; through double (to the
    # midpoint, ties to even) and then to float32 it would go down.
    k = np.array([8, 4, 2, 1, 0, 1, 2, 4, 8], dtype=np.int64)
    t = np.arange(1.0, 10.0)
    with pytest.warns(kav.PrecisionWarning):
        once = kav.analyse(t, 2**53 + k * 2**31 + 2**29 + 1)
    up = np.float32(2**53 + k * 2**31 + 2**30)
    assert kav.analyse(t, up).report() == once.report()


def test_paths_that_are_not_utf8_fail_as_kav_errors(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    name = b"no\xff\xfe.dat"

    class Path:
        def __fspath__(self):
            return name

    for path in (name, os.fsdecode(name), Path()):
        with pytest.raises(kav.KavError) as raised:
            kav.read_series(path)
        assert raised.value.code == 1032
        assert os.fsencode(raised.value.message) == b"File not found error in file " + name
        assert os.fsencode(raised.value.block).startswith(b"? Error: File not found error in file ")
    # An existing file of such a name is read.
    with open(name, "wb") as series:
        series.write(b"1 3\r\n2 1\r\n3 0\r\n4 1\r\n5 3\r\n")
    t, x = kav.read_series(name)
    assert list(t) == [1, 2, 3, 4, 5]


def test_arrays_are_read_only_float32_views_that_keep_the_analysis():
    analysis = kav.analyse(*kav.read_series(SOURCE / "examples" / "nine_pairs.dat"))
    grid = analysis.grid_s
    assert grid.dtype == np.float32 and grid.shape == (9,) and not grid.flags.writeable
    with pytest.raises(ValueError):
        grid[0] = 1.0
    level_centroid = analysis.level_centroid
    assert np.array_equal(level_centroid, (analysis.level_y1 + analysis.level_y2) / np.float32(2))
    assert len(analysis.restored_y) == 2 * analysis.level_count == 14
    del analysis
    assert grid[0] == np.float32(16.2)


def test_repr_and_docstrings():
    analysis = kav.analyse(*kav.read_series(SOURCE / "examples" / "nine_pairs.dat"))
    assert repr(analysis) == "<kav.Analysis N=9 To=5.0011706 bound |e(To)|=0.019250913>"
    for item in (kav, kav.analyse, kav.read_series, kav.KavError, kav.Analysis, kav.Analysis.report,
                 kav.Analysis.summary, kav.Analysis.extremum, kav.Analysis.grid_s, kav.trim_to_dip,
                 kav.detrend, kav.bootstrap, kav.Bootstrap, kav.Analysis.warnings):
        assert item.__doc__, item


def comma_locale(tmp_path, monkeypatch):
    """Sets a decimal-comma locale (an installed one, or de_DE.UTF-8 made by
    localedef in tmp_path); its name, or None with the reason."""
    import locale
    for name in ("de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"):
        try:
            locale.setlocale(locale.LC_ALL, name)
        except locale.Error:
            continue
        if locale.localeconv()["decimal_point"] == ",":
            return name, None
    made = tmp_path / "locales"
    made.mkdir()
    try:
        subprocess.run(["localedef", "-c", "-i", "de_DE", "-f", "UTF-8", str(made / "de_DE.UTF-8")],
                       capture_output=True, timeout=60, check=False)
    except OSError as error:
        return None, f"no decimal-comma locale is installed, and localedef cannot run: {error}"
    monkeypatch.setenv("LOCPATH", str(made))
    try:
        locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
    except locale.Error:
        return None, "no decimal-comma locale is installed, and localedef could not generate de_DE.UTF-8"
    return "de_DE.UTF-8", None


def test_texts_do_not_depend_on_the_locale(tmp_path, monkeypatch):
    import locale

    def texts():
        analysis = kav.analyse(*kav.read_series(SOURCE / "examples" / "noisy_dip_512.dat"))
        with pytest.raises(ValueError) as refused:
            kav.analyse([1.0, 2.0, 3.0], [1.5e39, 1.0, 2.0])
        return [analysis.svg(), analysis.report(), analysis.summary(), repr(analysis), str(refused.value)]

    in_c = texts()
    before = locale.setlocale(locale.LC_ALL)  # the later tests need its UTF-8 character type back
    try:
        name, reason = comma_locale(tmp_path, monkeypatch)
        if name is None:
            pytest.skip(reason)
        assert f"{1.5:n}" == "1,5"  # the locale is in force
        assert texts() == in_c
    finally:
        locale.setlocale(locale.LC_ALL, before)


def test_typing_stubs_name_everything_the_module_has():
    import ast
    stubs = ast.parse((pathlib.Path(kav.__file__).parent / "__init__.pyi").read_text())
    top = {node.name for node in stubs.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    top |= {node.target.id for node in stubs.body if isinstance(node, ast.AnnAssign)}
    # Submodules (kav.dask, once imported) have stubs of their own.
    public = {name for name, value in vars(kav).items() if not name.startswith("_") and
              type(value).__name__ != "module"} | {"__version__"}
    assert top == public == set(kav.__all__)
    analysis_stub = next(node for node in stubs.body if isinstance(node, ast.ClassDef) and node.name == "Analysis")
    members = {node.name for node in analysis_stub.body if isinstance(node, ast.FunctionDef)}
    members |= {node.target.id for node in analysis_stub.body if isinstance(node, ast.AnnAssign)}
    assert members == {name for name in dir(kav.Analysis) if not name.startswith("_")}


def test_the_table_of_results_gives_the_properties_the_stub_and_the_batch_columns():
    """Each result is written once, in the table the module exports: its
    properties come in the table's order, the stub declares each with its
    type, and kav-batch's columns are those the table numbers."""
    import ast
    fields = kav._kav._RESULT_FIELDS
    names = [name for name, *_ in fields]
    properties = [name for name, value in vars(kav.Analysis).items() if isinstance(value, property)]
    assert properties[:len(names)] == names
    stubs = ast.parse((pathlib.Path(kav.__file__).parent / "__init__.pyi").read_text())
    analysis_stub = next(node for node in stubs.body if isinstance(node, ast.ClassDef) and node.name == "Analysis")
    declared = {node.name: ast.unparse(node.returns) for node in analysis_stub.body if isinstance(node, ast.FunctionDef)}
    stub_types = {"count": "int", "real": "float", "array": "npt.NDArray[np.float32]"}
    analysis = kav.analyse(*kav.read_series(SOURCE / "examples" / "nine_pairs.dat"))
    python_types = {"count": int, "real": float, "array": np.ndarray}
    for name, kind, unit, column, position in fields:
        assert declared[name] == stub_types[kind], name
        assert type(getattr(analysis, name)) is python_types[kind], name
        assert unit in ("", "t", "t^2") and (column == "") == (position < 0), name
    positions = sorted(position for *_, position in fields if position >= 0)
    assert positions == list(range(len(positions)))
    columns = [column for *_, column, position in sorted(fields, key=lambda field: field[4]) if position >= 0]
    assert list(kav.table.__globals__["BATCH_COLUMNS"]) == ["file", "status", *columns, "warnings"]


def test_threads_analyse_at_once_as_one_after_the_other():
    series = [generated_series(seed) for seed in (101, 102, 105, 106, 109, 110)]
    serial = [kav.analyse(t, x).report() for t, x in series]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for _ in range(5):
            reports = list(pool.map(lambda pair: kav.analyse(*pair).report(), series))
            assert reports == serial


def noisy_dip(n, centre, width, sigma, seed):
    rng = np.random.default_rng(seed)
    t = np.arange(n, dtype=np.float64)
    return t, 1.0 - np.exp(-np.log(2.0) * ((t - centre) / width) ** 2) + rng.normal(0.0, sigma, n)


def test_trim_to_dip_keeps_the_dip_and_never_changes_an_analysis():
    t, x = noisy_dip(400, 200.3, 10.0, 0.01, 1)
    before = kav.analyse(t, x).report()
    tt, xx = kav.trim_to_dip(t, x)
    assert tt.dtype == t.dtype and len(tt) == len(xx)
    assert 20 < len(tt) < 80 and tt[0] < 200.3 < tt[-1]
    assert np.array_equal(xx, x[(t >= tt[0]) & (t <= tt[-1])])
    # Unix seconds, which float32 cannot hold apart: the same rows.
    unix_t, unix_x = kav.trim_to_dip(1.7e9 + t, x)
    assert np.array_equal(unix_t, 1.7e9 + tt) and np.array_equal(unix_x, xx)
    wider, _ = kav.trim_to_dip(t, x, margin=1.0)
    assert len(wider) > len(tt)
    assert kav.analyse(t, x).report() == before
    assert "mostly-baseline" in [code for code, _ in kav.analyse(t, x).warnings]
    assert "mostly-baseline" not in [code for code, _ in kav.analyse(tt, xx).warnings]
    _, flat_x = kav.trim_to_dip([1, 2, 3, 4], [5, 5, 5, 5])
    assert list(flat_x) == [5, 5, 5, 5]
    with pytest.raises(ValueError):
        kav.trim_to_dip(t, x, margin=-1)
    with pytest.raises(ValueError):
        kav.trim_to_dip([1, 2], [1])


def test_trim_to_dip_keeps_at_least_32_pairs_and_takes_date_times():
    t, x = noisy_dip(200, 100.2, 1.5, 0.001, 5)  # a dip of about 8 pairs
    tt, _ = kav.trim_to_dip(t, x)
    assert len(tt) == 32 and tt[0] < 100.2 < tt[-1]
    short_t, short_x = noisy_dip(20, 10.2, 1.5, 0.001, 6)
    assert np.array_equal(kav.trim_to_dip(short_t, short_x)[0], short_t)  # fewer than 32: all of them
    stamps = np.datetime64("2026-03-01T00:00:00", "ns") + (t * 60e9).astype("timedelta64[ns]")
    kept_stamps, _ = kav.trim_to_dip(stamps, x)
    assert kept_stamps.dtype == stamps.dtype
    assert np.array_equal(kept_stamps, stamps[(t >= tt[0]) & (t <= tt[-1])])


def test_detrend_subtracts_the_least_squares_line_of_the_baseline():
    from fractions import Fraction
    # A box dip (t = 15..24, bottom 0.3) on a baseline rising by 0.01 a step,
    # with small deterministic wiggles: the dip runs from 14 to 25 (width
    # 11), widened by 1.1 on each side, so the line is fitted to t <= 12 and
    # t >= 27 alone.
    t = np.arange(40, dtype=np.float64)
    wiggle = np.array([((i * 7) % 5 - 2) / 100.0 for i in range(40)])
    x = (np.where((t >= 15) & (t <= 24), 0.3, 1.0) + 0.01 * t + wiggle).astype(np.float32)
    fitted = [i for i in range(40) if t[i] <= 12 or t[i] >= 27]
    ts = [Fraction(int(t[i])) for i in fitted]
    xs = [Fraction(float(x[i])) for i in fitted]
    n = len(fitted)
    slope = (n * sum(a * b for a, b in zip(ts, xs)) - sum(ts) * sum(xs)) / (n * sum(a * a for a in ts) - sum(ts) ** 2)
    intercept = (sum(xs) - slope * sum(ts)) / n
    same_t, detrended = kav.detrend(t, x)
    assert np.array_equal(same_t, t) and detrended.dtype == np.float32
    for i in range(40):
        exact = Fraction(float(x[i])) - (intercept + slope * int(t[i]))
        # The line's level is rounded to float32 before it is subtracted: within
        # one unit in the last place of values near 1.
        assert abs(Fraction(float(detrended[i])) - exact) <= Fraction(1, 2 ** 23), i
    # The same on Unix seconds and on date-times (seconds or nanoseconds).
    assert np.array_equal(kav.detrend(1.7e9 + t, x)[1], detrended)
    stamps = np.datetime64("2026-03-01T00:00:00", "s") + t.astype("timedelta64[s]")
    assert np.array_equal(kav.detrend(stamps, x)[1], detrended)
    assert np.array_equal(kav.detrend(stamps.astype("datetime64[ns]"), x)[1], detrended)
    # The warning, and detrending that takes it away.
    dip_t, dip_x = noisy_dip(200, 100.3, 10.0, 0.001, 7)
    tilted = dip_x + 0.2 * dip_t / 200.0
    assert "baseline-trend" in [code for code, _ in kav.analyse(dip_t, tilted).warnings]
    assert "baseline-trend" not in [code for code, _ in kav.analyse(*kav.detrend(dip_t, tilted)).warnings]
    # Without a dip, or with fewer than 3 pairs on a side: x unchanged.
    assert list(kav.detrend([1, 2, 3, 4], [5, 5, 5, 5])[1]) == [5, 5, 5, 5]
    edge_x = np.where(t < 2, 1.0, np.where(t < 30, 0.0, 1.0))
    assert np.array_equal(kav.detrend(t, edge_x)[1], edge_x.astype(np.float32))
    with pytest.raises(ValueError):
        kav.detrend(t, x, margin=-1)


def test_bootstrap_takes_t_as_analyse_does():
    # A 400-point dip sampled every 30 s: the same sigma in seconds for t in
    # seconds, Unix seconds with t_offset='auto', datetime64[s] and [ns] and
    # pandas date-times. Unix seconds as they are lose digits in float32: a
    # kav.PrecisionWarning, as kav.analyse gives.
    rng = np.random.default_rng(8)
    seconds = 30.0 * np.arange(400)
    x = 1.0 - 0.5 * np.exp(-((seconds - 6000.0) / 1500.0) ** 2) + rng.normal(0.0, 0.01, 400)
    reference = kav.bootstrap(seconds, x, 100, 1)
    assert reference.succeeded == 100
    unix = 1.7e9 + seconds
    stamps = unix.astype(np.int64).astype("datetime64[s]")
    given = {"unix, auto": (unix, "auto"), "datetime64[s]": (stamps, None),
             "datetime64[ns]": (stamps.astype("datetime64[ns]"), None)}
    try:
        import pandas
        given["pandas"] = (pandas.Series(pandas.to_datetime(stamps)).dt.tz_localize("Europe/Berlin"), None)
    except ImportError:
        pass
    for name, (t, offset) in given.items():
        result = kav.bootstrap(t, x, 100, 1, t_offset=offset)
        assert (result.sigma_opt, result.sigma_sym, result.succeeded) == \
            (reference.sigma_opt, reference.sigma_sym, 100), name
    with pytest.warns(kav.PrecisionWarning):
        kav.bootstrap(unix, x, 10, 1)


def test_bootstrap_is_seeded_and_fails_as_analyse_does():
    t, x = noisy_dip(64, 31.4, 8.0, 0.02, 2)
    first = kav.bootstrap(t, x, replicates=50, seed=3)
    again = kav.bootstrap(t, x, 50, 3)
    assert (first.sigma_opt, first.sigma_sym) == (again.sigma_opt, again.sigma_sym)
    assert first.sigma_opt != kav.bootstrap(t, x, replicates=50, seed=4).sigma_opt
    assert first.succeeded == first.replicates == 50 and first.block_length >= 1
    assert first.sigma_opt > 0 and first.sigma_sym > 0
    assert "succeeded=50/50" in repr(first)
    with pytest.raises(kav.KavError):
        kav.bootstrap([1, 2, 3, 4, 5], [0, 1, 2, 1, 0])
    with pytest.raises(ValueError):
        kav.bootstrap(t, x, replicates=0)
    # On several threads at once, each with its own workspace: the same bits.
    series = [noisy_dip(128, 60.0 + k, 10.0, 0.05, 10 + k) for k in range(6)]
    serial = [(b.sigma_opt, b.sigma_sym) for b in (kav.bootstrap(t, x, 40, 7) for t, x in series)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        parallel = [(b.sigma_opt, b.sigma_sym) for b in pool.map(lambda s: kav.bootstrap(*s, 40, 7), series)]
    assert parallel == serial


def test_ctrl_c_stops_a_long_bootstrap(tmp_path):
    # In a process of its own. A SIGINT that came during the call would raise
    # KeyboardInterrupt as the call returns even if the call never looked, so
    # the handler lets the first SIGINT pass and raises on a second, sent once
    # the first was handled: only a bootstrap that runs the handlers while its
    # replicates run (without the GIL) is left by the KeyboardInterrupt.
    script = tmp_path / "interrupted.py"
    script.write_text(f"""
import os, signal, threading
import kav
first_handled = threading.Event()
def on_sigint(signum, frame):
    if not first_handled.is_set():
        first_handled.set()
        return
    raise KeyboardInterrupt
signal.signal(signal.SIGINT, on_sigint)
def interrupt_twice():
    os.kill(os.getpid(), signal.SIGINT)
    first_handled.wait()
    os.kill(os.getpid(), signal.SIGINT)
t, x = kav.read_series({str(SOURCE / "examples" / "noisy_dip_512.dat")!r})
threading.Timer(0.2, interrupt_twice).start()
try:
    result = kav.bootstrap(t, x, replicates=100000)
    print("finished", result.replicates, flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
os._exit(0)
""")
    done = subprocess.run([sys.executable, str(script)], capture_output=True, timeout=300, check=False)
    assert done.stdout.decode().strip() == "interrupted", done.stderr.decode()


def test_warnings_are_data_beside_unchanged_numbers():
    flat = kav.analyse([1, 2, 3, 4, 5, 6], [3, 3, 3, 3, 3, 3])
    assert [code for code, _ in flat.warnings] == ["zero-error"]
    assert "every x" in flat.warnings[0][1]
    assert repr(flat).endswith(" warnings=zero-error>")
    nine = kav.analyse(*kav.read_series(SOURCE / "examples" / "nine_pairs.dat"))
    assert nine.warnings == []
    with pytest.raises(kav.KavError) as peak:
        kav.analyse([1, 2, 3, 4, 5, 6, 7], [0, 1, 3, 4, 3, 1, 0])
    assert [code for code, _ in peak.value.warnings] == ["peak"]
    with pytest.raises(kav.KavError) as rising:
        kav.analyse([1, 2, 3, 4, 5], [1, 2, 3, 4, 5])
    assert rising.value.warnings == []
