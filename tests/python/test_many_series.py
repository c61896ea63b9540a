# SPDX-License-Identifier: MIT
"""kav.analyse_many and kav.table: the same analyses as kav.analyse one at a
time, on any number of threads; failures in their places; kav-batch's table
to the bit for the same files; pandas DataFrames in and out."""

import os
import pathlib
import shutil
import subprocess
import sys

import numpy as np
import pytest

import kav
from series_samples import generated_series, write_series

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
FAILING = {  # golden cases whose series kav refuses or cannot read
    "too_few_points": "two.dat",
    "no_level_set": "rise.dat",
    "overflow": "jump.dat",
    "data_format": "bad.dat",
    "list_directed": "rep.dat",
}


def series_files(folder):
    """The examples, some generated series, the failing golden series and a
    missing file, copied into `folder`; their names as kav-batch is given them."""
    names = []
    for example in sorted((SOURCE / "examples").glob("*.dat")):
        shutil.copy(example, folder / example.name)
        names.append(example.name)
    for seed in range(1, 13):
        write_series(folder / f"g{seed}.dat", *generated_series(seed))
        names.append(f"g{seed}.dat")
    for case, name in FAILING.items():
        shutil.copy(SOURCE / "tests" / "golden" / "cases" / case / "input" / name, folder / f"{case}.dat")
        names.append(f"{case}.dat")
    names.insert(3, "missing.dat")
    return names


def test_files_give_kav_batchs_table_to_the_bit(tmp_path, monkeypatch):
    names = series_files(tmp_path)
    monkeypatch.chdir(tmp_path)
    done = subprocess.run([os.environ["KAV_BATCH"], "--no-reports", "--jobs", "1", *names], capture_output=True,
                          timeout=120, check=False)
    rows = [line.split("\t") for line in done.stdout.decode().splitlines()]
    header, rows = rows[0], rows[1:]
    table = kav.table(kav.analyse_many(names, threads=3))
    # kav-batch's columns, then the table's own: t's offset and the absolute extrema.
    python_only = ["t_offset", "extremum_absolute", "symmetric_extremum_absolute"]
    assert list(table.columns) == header + python_only
    assert len(table) == len(rows) == len(names)
    failed = 0
    for position, row in enumerate(rows):
        cells = dict(zip(header, row))
        assert table["file"][position] == cells["file"]
        assert table["status"][position] == cells["status"], cells["file"]
        if cells["status"] != "ok":
            failed += 1
            assert table["n"].isna()[position]
            assert all(np.isnan(table[name][position]) for name in header[3:-1])
            assert table["warnings"][position] == cells["warnings"], cells["file"]
            continue
        assert table["n"][position] == int(cells["n"])
        assert table["warnings"][position] == cells["warnings"], cells["file"]
        for name in header[3:-1]:
            ours = np.float32(table[name][position])
            assert ours.tobytes() == np.float32(cells[name]).tobytes(), (cells["file"], name)
    assert failed == len(FAILING) + 1


def test_null_items_read_zero_after_any_series_in_any_order(tmp_path):
    """A null item (1,,2 or 3*) keeps the zero of a fresh run, never a value of
    the series read before it on the same thread."""
    names = []
    for folder in (SOURCE / "examples", SOURCE / "tests" / "adversarial"):
        for path in sorted(folder.glob("*.dat")):
            names.append(str(path))
    for name, text in {"null_x.dat": "0 5\r\n1,,2 1\r\n3 6\r\n4 7\r\n",
                       "repeated_nulls.dat": "0 5\r\n3* 7 8\r\n1 3\r\n2 9\r\n",
                       "trailing_t.dat": "1 2\r\n3 4\r\n5 6\r\n99\r\n"}.items():
        (tmp_path / name).write_bytes(text.encode())
        names.append(str(tmp_path / name))

    def outcome(result):
        return result.block if isinstance(result, kav.KavError) else result.report()

    alone = {name: outcome(kav.analyse_many([name])[0]) for name in names}
    for order in (names, names[::-1]):
        for threads in (1, 8):
            for name, result in zip(order, kav.analyse_many(order, threads=threads)):
                assert outcome(result) == alone[name], (name, threads)


@pytest.mark.parametrize("threads", [1, 3, 8, None])
def test_any_threads_give_the_serial_analyses_in_order(threads):
    series = [generated_series(seed) for seed in range(20, 44)]
    serial = []
    for t, x in series:
        try:
            serial.append(kav.analyse(t, x))
        except kav.KavError as error:
            serial.append(error)
    results = kav.analyse_many(series, threads=threads)
    assert len(results) == len(series)
    for position, (alone, together) in enumerate(zip(serial, results)):
        assert together.source == position
        if isinstance(alone, kav.KavError):
            assert isinstance(together, kav.KavError) and together.block == alone.block
        else:
            assert together == alone and together.report() == alone.report()


def test_failures_stay_in_their_places_among_paths_and_pairs(tmp_path):
    t, x = kav.read_series(SOURCE / "examples" / "nine_pairs.dat")
    missing = tmp_path / "missing.dat"
    results = kav.analyse_many([(t, x), missing, (t[:2], x[:2]), str(SOURCE / "examples" / "nine_pairs.dat")])
    assert [type(r) for r in results] == [kav.Analysis, kav.KavError, kav.KavError, kav.Analysis]
    assert results[1].source is missing and results[1].code == 1032 and results[1].kind == "io"
    assert results[2].source == 2 and results[2].kind == "refusal"
    assert results[0] == results[3] == kav.analyse(t, x)
    assert kav.analyse_many([]) == []


@pytest.mark.parametrize("series, error, text", [
    ([([1.0, 2.0, 3.0], [1.0, 0.0, 1.0]), ([1.0, 2.0, 3.0], [1.0, np.nan, 1.0])], ValueError,
     r"series\[1\] x\[1\] = nan is not a finite number"),
    ([([1.0, 2.0, 3.0], [1.0, 0.0])], ValueError, r"series\[0\]: t and x differ in length: 3 and 2"),
    ([42], TypeError, r"series\[0\] is neither a path nor a pair"),
    (["a\0b"], ValueError, "NUL"),
    ("file.dat", TypeError, "sequence of series"),
])
def test_a_series_that_is_no_series_raises_before_anything_runs(series, error, text):
    with pytest.raises(error, match=text):
        kav.analyse_many(series)


@pytest.mark.parametrize("threads", [0, -1, 1.5, "2"])
def test_threads_must_be_a_positive_whole_number(threads):
    with pytest.raises(ValueError, match="threads"):
        kav.analyse_many([], threads=threads)


def test_a_data_frame_gives_one_series_per_group_in_order_of_appearance():
    pandas = pytest.importorskip("pandas")
    series = {key: generated_series(seed) for key, seed in (("b", 3), ("a", 5), ("c", 7))}
    frame = pandas.concat([pandas.DataFrame({"well": key, "time": t, "depth": x}) for key, (t, x) in series.items()])
    frame = frame.sample(frac=1.0, random_state=1).reset_index(drop=True)  # groups interleaved
    order = list(dict.fromkeys(frame["well"]))
    results = kav.analyse_many(frame, group="well", t="time", x="depth")
    assert [r.source for r in results] == order
    for key, result in zip(order, results):
        rows = frame[frame["well"] == key]
        assert result == kav.analyse(rows["time"], rows["depth"])
    assert list(kav.table(results)["file"]) == order
    with pytest.raises(ValueError, match="no column 'series'"):
        kav.analyse_many(frame)
    # A bad value is named by its group; rows without a group are a series of their own.
    frame.loc[frame.index[frame["well"] == "a"][4], "depth"] = np.inf
    with pytest.raises(ValueError, match=r"series 'a' x\[4\] = inf is not a finite number"):
        kav.analyse_many(frame, group="well", t="time", x="depth")
    ungrouped = pandas.DataFrame({"series": [None] * 9, "t": np.arange(9.0), "x": (np.arange(9.0) - 4) ** 2})
    [alone] = kav.analyse_many(ungrouped)
    assert alone == kav.analyse(ungrouped["t"], ungrouped["x"])


def test_without_pandas_the_table_is_a_dict_of_numpy_arrays(monkeypatch):
    t, x = kav.read_series(SOURCE / "examples" / "nine_pairs.dat")
    results = kav.analyse_many([(t, x), (t[:2], x[:2])])
    monkeypatch.setitem(sys.modules, "pandas", None)
    table = kav.table(results)
    assert isinstance(table, dict) and list(table) == list(kav.table.__globals__["COLUMNS"])
    assert table["t_offset"].dtype == np.float64 and table["t_offset"][0] == 0.0
    assert table["n"].dtype == np.int32 and list(table["n"]) == [9, 0]
    assert table["extremum_opt"].dtype == np.float32
    assert table["extremum_opt"][0] == np.float32(results[0].extremum) and np.isnan(table["extremum_opt"][1])
    assert list(table["status"]) == ["ok", "Too few data points: N=2, at least 3 are needed"]
    with pytest.raises(TypeError, match="not a kav.Analysis"):
        kav.table([object()])


def test_ctrl_c_stops_a_long_batch(tmp_path):
    # In a process of its own, whose SIGINT comes while the batch runs: the
    # KeyboardInterrupt leaves analyse_many itself, before the batch is done.
    script = tmp_path / "interrupted.py"
    script.write_text(f"""
import os, signal, threading
import kav
signal.signal(signal.SIGINT, signal.default_int_handler)
series = [{str(SOURCE / "examples" / "noisy_dip_512.dat")!r}] * 20000
threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    results = kav.analyse_many(series, threads=1)
    print("finished", len(results))
except KeyboardInterrupt:
    print("interrupted")
""")
    done = subprocess.run([sys.executable, str(script)], capture_output=True, timeout=120, check=False)
    assert done.stdout.decode().strip() == "interrupted", done.stderr.decode()


def test_t_offset_applies_to_each_series_of_pairs(recwarn):
    t, x = kav.read_series(SOURCE / "examples" / "nine_pairs.dat")
    unix = 1.7e9 + t.astype(np.float64) * 0.25
    [alone] = kav.analyse_many([(unix, x)], t_offset="auto")
    assert alone == kav.analyse(unix, x, t_offset="auto") and alone.t_offset == 1.7e9
    assert not [w for w in recwarn if issubclass(w.category, kav.PrecisionWarning)]
    with pytest.warns(kav.PrecisionWarning):
        kav.analyse_many([(unix, x)])
