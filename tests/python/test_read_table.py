# SPDX-License-Identifier: MIT
"""kav.read_table against kav-import on its own table of real exports: the
same pairs to the bit as kav reads from the series file kav-import writes,
the same line of what it read and the same warnings, the same refusals."""

import os
import pathlib
import shutil
import warnings

import numpy as np
import pytest

import kav

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
CASES = SOURCE / "tests" / "import" / "tables"
# kav-import's options as kav.read_table's keywords.
KEYWORDS = {"--delimiter": "delimiter", "--skip": "skip", "--header-line": "header_line",
            "--time-unit": "time_unit", "--every": "every", "--first": "first",
            "--around-minimum": "around_minimum", "--time-offset": "t_offset"}


def keywords_of(arguments):
    given, words = {}, list(arguments)
    while words:
        word = words.pop(0)
        name, _, value = word.partition("=")
        if name == "--drop-missing":
            given["drop_missing"] = True
            continue
        value = value or words.pop(0)
        if name == "--columns":
            given["columns"] = tuple(int(c) if c.isdigit() else c for c in value.split(","))
        elif name == "--range":
            given["range"] = tuple(value.split(":"))
        else:
            given[KEYWORDS[name]] = int(value) if value.isdigit() else value
    return given


def table_of(folder):
    if (folder / "table_of").exists():
        folder = CASES / (folder / "table_of").read_text().strip()
    return next(p for p in sorted(folder.iterdir()) if p.name not in ("arguments", "said", "series.dat", "table_of"))


@pytest.mark.parametrize("case", sorted(p.name for p in CASES.iterdir()))
def test_tables_read_as_kav_import_converts_them(case, tmp_path, monkeypatch):
    folder = CASES / case
    table = table_of(folder)
    shutil.copy(table, tmp_path / table.name)
    monkeypatch.chdir(tmp_path)
    arguments = (folder / "arguments").read_text().split() if (folder / "arguments").exists() else []
    said = (folder / "said").read_text().splitlines()
    if not (folder / "series.dat").exists():
        with pytest.raises(ValueError) as refused:
            kav.read_table(table.name, **keywords_of(arguments))
        assert str(refused.value) == said[0]
        return
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        read = kav.read_table(table.name, **keywords_of(arguments))
    t, x = kav.read_series(folder / "series.dat")
    assert read.t.tobytes() == t.tobytes() and read.x.tobytes() == x.tobytes()
    assert read.summary + " \u2192 series.dat" == said[0]
    assert ["kav-import: warning: " + w for w in read.warnings] == said[1:]
    lost = any("single precision" in line for line in said)
    assert [w.category for w in caught] == ([kav.PrecisionWarning] if lost else [])
    t_read, x_read = read
    assert t_read is read.t and x_read is read.x


def test_what_was_decided_and_a_table_into_an_analysis(tmp_path):
    (tmp_path / "run.csv").write_text("# run 7\ntime,depth\ns,m\n" +
                                      "".join(f"{1.7e9 + i},{(i - 20) ** 2}\n" for i in range(41)))
    with pytest.warns(kav.PrecisionWarning, match="single precision"):
        kav.read_table(tmp_path / "run.csv")
    table = kav.read_table(tmp_path / "run.csv", t_offset="auto")
    assert (table.columns, table.names, table.units) == ((1, 2), ("time", "depth"), ("s", "m"))
    assert table.delimiter == "comma" and table.rows == 41 and table.t_offset == 1.7e9
    analysis = kav.analyse(*table)
    assert analysis.extremum + table.t_offset == pytest.approx(1.7e9 + 20)
    with pytest.raises(OSError):
        kav.read_table(tmp_path / "missing.csv")
    with pytest.raises(ValueError, match="--every"):
        kav.read_table(tmp_path / "run.csv", every="sometimes")
