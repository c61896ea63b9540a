# SPDX-License-Identifier: MIT
"""kav.analyse_many(results='table'): kav.table's columns to the bit without
keeping an Analysis, from iterables taken as the analyses go; the bootstrap's
sigmas, progress, the offset columns and the precision warnings of many
series."""

import ctypes
import os
import pathlib
import shutil
import subprocess
import sys
import time
import warnings

import numpy as np
import pytest

import kav
from series_samples import generated_series, write_series

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
pandas = pytest.importorskip("pandas")


def assert_same_table(ours, theirs):
    """The same columns, dtypes and values, floats to the bit."""
    assert list(ours.columns) == list(theirs.columns)
    for name in theirs.columns:
        a, b = ours[name], theirs[name]
        assert a.dtype == b.dtype, name
        if a.dtype.kind in "fMm":
            assert a.to_numpy().tobytes() == b.to_numpy().tobytes(), name
        elif a.dtype == object:
            for x, y in zip(a, b):
                assert type(x) is type(y) and (x == y or (x != x and y != y)), (name, x, y)
        else:
            assert a.isna().tolist() == b.isna().tolist() and a.fillna(0).tolist() == b.fillna(0).tolist(), name


def mixed_series(folder):
    """Files (examples, a failing golden series, a missing file) and pairs:
    generated dips, a series too short, Unix times for an offset."""
    series = []
    for example in sorted((SOURCE / "examples").glob("*.dat")):
        shutil.copy(example, folder / example.name)
        series.append(str(folder / example.name))
    shutil.copy(SOURCE / "tests" / "golden" / "cases" / "no_level_set" / "input" / "rise.dat", folder / "rise.dat")
    series += [folder / "rise.dat", os.fsencode(folder / "missing.dat")]
    for seed in range(1, 25):
        series.insert(seed % len(series), generated_series(seed))
    t, x = generated_series(40)
    series += [(t[:2], x[:2]), (1.7e9 + t.astype(np.float64) * 300.0, x), (t.astype(np.float64) + 12345.0, x)]
    return series


@pytest.mark.parametrize("threads", [1, 4])
@pytest.mark.parametrize("t_offset", [None, "auto", 1000.0])
def test_the_table_mode_gives_kav_tables_columns_to_the_bit(tmp_path, threads, t_offset):
    series = mixed_series(tmp_path)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kav.PrecisionWarning)
        expected = kav.table(kav.analyse_many(series, threads=threads, t_offset=t_offset))
        from_list = kav.analyse_many(series, threads=threads, t_offset=t_offset, results="table")
        from_generator = kav.analyse_many((item for item in series), threads=threads, t_offset=t_offset,
                                          results="table")
    assert set(expected["status"]) > {"ok"}  # failures are rows
    assert_same_table(from_list, expected)
    assert_same_table(from_generator, expected)


def test_date_times_give_datetime64_columns_and_mixed_ones_objects():
    t, x = generated_series(5)
    start = np.datetime64("2024-03-01T12:00:00", "ns")
    dates = start + (t.astype(np.float64) * 3.6e12).astype("timedelta64[ns]")
    only_dates = [(dates, x), (dates[:2], x[:2]), (pandas.Series(dates), x)]
    table = kav.analyse_many(only_dates, results="table")
    assert_same_table(table, kav.table(kav.analyse_many(only_dates)))
    alone = kav.analyse(dates, x)
    assert table["t_offset"].dtype == np.dtype("datetime64[ns]")
    assert table["t_offset"][0] == dates[0] == alone.t_offset  # the first date-time given
    assert table["extremum_absolute"][0] == alone.extremum_absolute
    assert table["symmetric_extremum_absolute"][2] == alone.symmetric_extremum_absolute
    assert pandas.isna(table["extremum_absolute"][1])
    mixed = kav.analyse_many([(dates, x), (t, x)], results="table")
    assert_same_table(mixed, kav.table(kav.analyse_many([(dates, x), (t, x)])))
    assert mixed["extremum_absolute"].dtype == object
    assert mixed["extremum_absolute"][0] == alone.extremum_absolute
    assert mixed["extremum_absolute"][1] == kav.analyse(t, x).extremum
    unix = 1.7e9 + t.astype(np.float64) * 300.0
    offset = kav.analyse_many([(unix, x)], t_offset="auto", results="table")
    a = kav.analyse(unix, x, t_offset="auto")
    assert offset["t_offset"][0] == a.t_offset == 1.7e9
    assert offset["extremum_absolute"][0] == a.extremum_absolute and offset["extremum_opt"][0] == np.float32(a.extremum)


def test_a_generator_is_taken_a_window_at_a_time():
    # One thread analyses series of 512 pairs more slowly than the generator
    # gives them: only the window holds the input back.
    t = np.linspace(0.0, 1.0, 512).astype(np.float32)
    x = ((t - 0.4) ** 2).astype(np.float32)
    pulled = 0
    ahead = []

    def series():
        nonlocal pulled
        for _ in range(12000):
            pulled += 1
            yield t, x

    def progress(done, total):
        assert total is None
        ahead.append(pulled - done)

    table = kav.analyse_many(series(), threads=1, results="table", progress=progress)
    assert len(table) == pulled == 12000 and (table["status"] == "ok").all()
    assert len(ahead) >= 2 and max(ahead) <= 2048 + 1  # never more than the window ahead


def in_use():
    """The bytes the C library's allocator has handed out now."""

    class MallInfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                     "keepcost")]

    libc = ctypes.CDLL(None)
    if not hasattr(libc, "mallinfo2"):
        pytest.skip("no mallinfo2 in this C library")
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


@pytest.mark.parametrize("results, bound", [("table", 4000), ("objects", None)])
def test_the_table_mode_keeps_no_analysis(results, bound):
    """Peak bytes a series of 512 pairs while the batch runs (sampled as the
    input is taken): the table mode's window and rows, far below the 30 KB of
    an Analysis that the objects mode keeps."""
    count = 6000
    t = np.linspace(0.0, 1.0, 512)
    x = ((t - 0.4) ** 2).astype(np.float32)
    t = t.astype(np.float32)
    base = in_use()
    peak = base

    def series():
        nonlocal peak
        for _ in range(count):
            peak = max(peak, in_use())
            yield t, x

    made = kav.analyse_many(series() if results == "table" else list(series()), threads=4, results=results)
    peak = max(peak, in_use())
    per_series = (peak - base) / count
    if bound is None:
        assert per_series > 20000, per_series  # the measure sees an Analysis
    else:
        assert per_series < bound, per_series
    del made


def test_bootstrap_columns_are_kav_bootstraps_bits(tmp_path):
    series = [generated_series(seed) for seed in (3, 8, 13)]
    t, x = series[0]
    unix = 1.7e9 + t.astype(np.float64) * 300.0
    series += [(t[:2], x[:2]), (unix, x)]
    table = kav.analyse_many(series, t_offset="auto", results="table", bootstrap=30, seed=7)
    plain = kav.analyse_many(series, t_offset="auto", results="table")
    assert_same_table(table[list(plain.columns)], plain)
    for row, (t, x) in enumerate(series):
        if row == 3:
            assert np.isnan(table["sigma_opt"][row]) and np.isnan(table["sigma_sym"][row])
            continue
        analysed_t = t - table["t_offset"][row]  # the t as analysed
        alone = kav.bootstrap(analysed_t, x, 30, 7)
        assert table["sigma_opt"].dtype == np.float32
        assert table["sigma_opt"][row].tobytes() == np.float32(alone.sigma_opt).tobytes()
        assert table["sigma_sym"][row].tobytes() == np.float32(alone.sigma_sym).tobytes()
    with pytest.raises(ValueError, match="results='table'"):
        kav.analyse_many(series, bootstrap=30)
    with pytest.raises(ValueError, match="bootstrap"):
        kav.analyse_many(series, results="table", bootstrap=-1)


def test_progress_is_called_a_few_times_a_second_and_at_the_end(capsys):
    t, x = generated_series(9)
    calls = []
    started = time.monotonic()
    series = [(t, x)] * 3000 + [(t[:2], x[:2])]
    for results in ("table", "objects"):
        calls.clear()
        kav.analyse_many(series, threads=1, results=results, progress=lambda done, total: calls.append((done, total)))
        elapsed = time.monotonic() - started
        assert calls[-1] == (3001, 3001)
        assert [done for done, _ in calls] == sorted(done for done, _ in calls)
        assert len(calls) <= 4 * elapsed + 2
    kav.analyse_many([(t, x), (t[:2], x[:2]), (t, x)], results="table", progress=True)
    shown = capsys.readouterr().err
    assert "[3/3] 1 failure" in shown and shown.endswith("\r") and "\n" not in shown
    with pytest.raises(TypeError, match="progress"):
        kav.analyse_many([(t, x)], progress="yes")


def test_an_input_that_is_no_series_raises_when_it_is_reached():
    t, x = generated_series(4)
    with pytest.raises(ValueError, match=r"series\[2\]: t and x differ in length"):
        kav.analyse_many(iter([(t, x), (t, x), (t, x[:3])]), results="table")

    def failing():
        yield t, x
        raise RuntimeError("the source broke")

    with pytest.raises(RuntimeError, match="the source broke"):
        kav.analyse_many(failing(), results="table", threads=3)
    with pytest.raises(ValueError, match="results"):
        kav.analyse_many([], results="rows")
    assert len(kav.analyse_many(iter([]), results="table")) == 0


def unix_series(count, span_merges=False):
    rng = np.random.default_rng(2)
    series = []
    for _ in range(count):
        t = 1.7e9 + np.sort(rng.uniform(0.0, 300.0, 200))
        if span_merges:
            t[101] = t[100] + 1e-6  # no offset keeps a step this fine 300 s from the offset
        series.append((t, (t - t.mean()) ** 2))
    return series


@pytest.mark.parametrize("results", ["objects", "table"])
def test_many_series_warn_once_at_the_callers_line(results):
    t, x = generated_series(6)
    series = [(t, x)] * 3 + unix_series(5)
    with pytest.warns(kav.PrecisionWarning) as caught:
        kav.analyse_many(series, results=results)
    assert len(caught) == 1
    assert caught[0].filename == __file__
    text = str(caught[0].message)
    assert text.startswith("5 of 8 series have t or x that float32 does not keep; the first, series[3]: ")
    assert "t_offset='auto'" in text
    with warnings.catch_warnings():
        warnings.simplefilter("error", kav.PrecisionWarning)
        kav.analyse_many(series, t_offset="auto", results=results)  # the offset saves them
    frame = pandas.concat([pandas.DataFrame({"series": name, "t": t, "x": x})
                           for name, (t, x) in zip("abc", [(t, x)] + unix_series(2))])
    with pytest.warns(kav.PrecisionWarning, match=r"^2 of 3 series .* the first, series 'b': ") as caught:
        kav.analyse_many(frame, results=results)
    assert len(caught) == 1 and caught[0].filename == __file__


@pytest.mark.parametrize("analyse", [
    lambda t, x: kav.analyse(t, x, t_offset="auto"),
    lambda t, x: kav.analyse_many([(t, x)], t_offset="auto", results="table"),
])
def test_an_offset_that_does_not_save_the_t_still_warns_without_advising_itself(analyse):
    [(t, x)] = unix_series(1, span_merges=True)
    with pytest.warns(kav.PrecisionWarning, match="t less the offset 1700000000") as caught:
        analyse(t, x)
    assert "t_offset='auto'" not in str(caught[0].message)
    assert "no offset keeps" in str(caught[0].message)


def test_the_advice_names_t_offset_auto_only_where_it_helps():
    near_zero = np.linspace(0.0, 1.0, 300)
    near_zero[150] = near_zero[149] + 1e-9  # its automatic offset is 0: it cannot help
    with pytest.warns(kav.PrecisionWarning) as caught:
        kav.analyse(near_zero, (near_zero - 0.5) ** 2)
    assert "t_offset='auto'" not in str(caught[0].message) and "no offset keeps" in str(caught[0].message)
    [(unix, x)] = unix_series(1)
    with pytest.warns(kav.PrecisionWarning, match="pass t_offset='auto'"):
        kav.analyse(unix, x)


def test_ctrl_c_stops_the_bootstraps_of_a_table(tmp_path):
    # Each series's bootstrap alone would take seconds: the batch is abandoned
    # at the replicates' next look, not after them.
    script = tmp_path / "interrupted.py"
    script.write_text("""
import os, signal, threading, time
import numpy as np
import kav
signal.signal(signal.SIGINT, signal.default_int_handler)
t = np.linspace(0.0, 1.0, 512).astype(np.float32)
x = ((t - 0.4) ** 2 + np.random.default_rng(1).normal(0.0, 0.01, 512)).astype(np.float32)
threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
started = time.monotonic()
try:
    kav.analyse_many([(t, x)] * 64, threads=2, results="table", bootstrap=100000)
    print("finished")
except KeyboardInterrupt:
    print("interrupted", time.monotonic() - started < 3)
""")
    done = subprocess.run([sys.executable, str(script)], capture_output=True, timeout=120, check=False)
    assert done.stdout.decode().strip() == "interrupted True", done.stderr.decode()
