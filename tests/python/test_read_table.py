# SPDX-License-Identifier: MIT
"""kav.read_table against kav-import on its own table of real exports: the
same pairs to the bit as kav reads from the series file kav-import writes,
the same line of what it read and the same warnings, the same refusals."""

import gzip
import io
import os
import inspect
import pathlib
import re
import shutil
import warnings

import numpy as np
import pytest

import kav

SOURCE = pathlib.Path(os.environ["KAV_SOURCE_DIR"])
CASES = SOURCE / "tests" / "import" / "tables"
# kav-import's table options and kav.read_table's keyword for each.
KEYWORDS = kav._kav._option_keywords()
# One of them named as on kav-import's command line, outside quoted text.
COMMAND_LINE_OPTION = re.compile(r"(?<![\w-])(%s)(?![\w-])" % "|".join(re.escape(o) for o in KEYWORDS))
NEEDED_OFFSET = " (single precision does not hold t as written)"


def keywords_of(arguments):
    given, words = {}, list(arguments)
    while words:
        word = words.pop(0)
        name, _, value = word.partition("=")
        if name in ("--drop-missing", "--keep-missing", "--detrend"):
            given[name[2:].replace("-", "_")] = True
            continue
        if name == "--trim-to-dip":
            given["trim_to_dip"] = float(value) if value else True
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
    # A byte that is not UTF-8 (a Windows-1252 header) is shown by Python as \xb0.
    said = (folder / "said").read_bytes().decode("utf-8", "backslashreplace").splitlines()
    keywords = keywords_of(arguments)
    # The round offset kav-import subtracts by itself, read_table only when asked.
    if said[0].endswith(NEEDED_OFFSET + " \u2192 series.dat"):
        keywords["t_offset"] = "auto"
        said[0] = said[0].replace(NEEDED_OFFSET, "")
    if not (folder / "series.dat").exists():
        with pytest.raises(ValueError) as refused:
            kav.read_table(table.name, **keywords)
        # kav-import's refusal, with read_table's keywords for its options.
        assert str(refused.value) == kav._kav._in_keyword_form(said[0])
        assert not COMMAND_LINE_OPTION.search(re.sub(r'"[^"]*"', "", str(refused.value)))
        return
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        read = kav.read_table(table.name, **keywords)
    t, x = kav.read_series(folder / "series.dat")
    assert read.t.tobytes() == t.tobytes() and read.x.tobytes() == x.tobytes()
    assert read.summary + " \u2192 series.dat" == said[0]
    assert ["kav-import: warning: " + w for w in read.warnings] == [kav._kav._in_keyword_form(w) for w in said[1:]]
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
    with pytest.raises(ValueError, match="^every takes"):
        kav.read_table(tmp_path / "run.csv", every="sometimes")


def test_a_path_bytes_and_a_binary_file_object_read_alike(tmp_path):
    # A Windows-1252 degree sign in the header: taken as kav-import takes it,
    # shown as \xb0 in the names, units and summary.
    content = b"time;temp \xb0C\ns;\xb0C\n1;2,5\n2;1,5\n3;2,0\n"
    (tmp_path / "run.csv").write_bytes(content)
    with open(tmp_path / "run.csv", "rb") as file:
        tables = [kav.read_table(tmp_path / "run.csv"), kav.read_table(content),
                  kav.read_table(memoryview(content)), kav.read_table(file)]
    for table in tables:
        assert table.t.tobytes() == tables[0].t.tobytes() and table.x.tobytes() == tables[0].x.tobytes()
        assert (table.names, table.units) == (("time", "temp \\xb0C"), ("s", "\\xb0C"))
    assert [t.summary.split(":")[0] for t in tables] == [str(tmp_path / "run.csv"), "<bytes>", "<bytes>",
                                                         str(tmp_path / "run.csv")]
    assert "(temp \\xb0C, in \\xb0C)" in tables[1].summary
    with pytest.raises(ValueError, match=r'^<bytes>:5:3: not a number in column 2: "x\\xb0"$'):
        kav.read_table(b"t,x\n1,2\n2,3\n3,4\n4,x\xb0\n")
    with pytest.raises(TypeError, match="binary file object"):
        kav.read_table(io.StringIO("t,x\n"))


def test_bytes_go_through_what_a_file_goes_through(tmp_path):
    content = b"t,x\n" + b"".join(b"%d,%d\n" % (i, (i - 4) ** 2) for i in range(9))
    packed = gzip.compress(content)
    (tmp_path / "run.csv.gz").write_bytes(packed)
    for source in (packed, tmp_path / "run.csv.gz"):
        table = kav.read_table(source)
        assert table.t.tobytes() == kav.read_table(content).t.tobytes() and "gzip, 9 rows" in table.summary
    with pytest.raises(ValueError, match="^<bytes>: an xlsx workbook"):
        kav.read_table((SOURCE / "tests/import/tables/xlsx_workbook/run.xlsx").read_bytes())


def test_a_stream_that_gives_its_bytes_a_few_at_a_time_is_read_to_its_end():
    class Trickle(io.RawIOBase):
        def __init__(self, content):
            self.content = content

        def readable(self):
            return True

        def readinto(self, buffer):
            taken, self.content = self.content[:3], self.content[3:]
            buffer[:len(taken)] = taken
            return len(taken)

    content = b"t,x\n" + b"".join(b"%d,%d\n" % (i, (i - 4) ** 2) for i in range(9))
    assert kav.read_table(Trickle(content)).t.tobytes() == kav.read_table(content).t.tobytes()
    assert len(kav.read_table(Trickle(content))) == 9


def test_every_table_option_of_kav_import_is_a_keyword():
    parameters = inspect.signature(kav.read_table).parameters
    assert [k for k in KEYWORDS.values() if k not in parameters] == []


@pytest.mark.parametrize("content, keywords, refusal", [
    (b"t,x\n1,2\n2,NaN\n3,2\n", {"keep_missing": True},
     '<bytes>:3:3: not a finite number in column 2: "NaN" (kav reads only finite numbers; '
     'without keep_missing=True the row is dropped)'),
    # A cell that reads like an option is the table's text.
    (b"t,x\n1,2\n2,--skip 3\n3,2\n", {}, '<bytes>:3:3: not a number in column 2: "--skip 3"'),
    (b"Zeit;Zaehler\n995;2\n1.000;3\n1.005;4\n", {},
     '<bytes>:3:1: "1.000" (line 3) reads as 1000 with "." between groups of thousands, or as 1.000 with "." '
     "the decimal point; no number of the table is written with a decimal comma that would tell: "
     "decimal_mark='comma' reads 1.000 as 1000, decimal_mark='point' as 1.000"),
])
def test_a_refusal_names_the_keywords_that_read_the_table(content, keywords, refusal):
    with pytest.raises(ValueError) as refused:
        kav.read_table(content, **keywords)
    assert str(refused.value) == refusal


def test_decimal_mark_settles_what_the_table_leaves_open():
    content = b"Zeit;Zaehler\n995;2\n1.000;3\n1.005;4\n"
    assert kav.read_table(content, decimal_mark="comma").t.tolist() == [995, 1000, 1005]
    assert kav.read_table(content, decimal_mark="point").t.tolist() == pytest.approx([995, 1, 1.005])


@pytest.mark.parametrize("keywords, refusal", [
    ({"every": "sometimes"}, "every takes a number of rows, 1 or more"),
    ({"every": True}, "every takes a number of rows, 1 or more"),
    ({"first": 513}, "first takes a number of rows from 1 to 512"),
    ({"around_minimum": 0}, "around_minimum takes a number of rows from 1 to 512"),
    ({"skip": 0}, "skip takes a number of lines, 1 or more"),
    ({"header_line": -1}, "header_line takes a line number (0: no names line)"),
    ({"columns": "tx"}, "columns takes (t, x): two column numbers from 1 or names in the names line"),
    ({"columns": (0, 2)}, "columns takes (t, x): two column numbers from 1 or names in the names line"),
    ({"columns": (2, 2)}, "columns names one column for both t and x"),
    ({"delimiter": "pipe"}, "delimiter takes 'comma', 'semicolon', 'tab' or 'blanks'"),
    ({"time_unit": "m"}, "time_unit takes 's', 'min', 'h' or 'd'"),
    ({"date_order": "us"}, "date_order takes 'mdy', 'dmy' or 'ymd'"),
    ({"decimal_mark": ","}, "decimal_mark takes 'point' or 'comma'"),
    ({"range": (3, 1)}, "range takes (t1, t2): two numbers with t1 <= t2"),
    ({"range": ("1,5", 3)}, "range takes (t1, t2): two numbers with t1 <= t2"),
    ({"t_offset": "soon"}, "t_offset takes None, 'auto' or a number"),
    ({"trim_to_dip": 10.5}, "trim_to_dip takes True or a margin from 0 to 10 times the dip's width"),
    ({"trim_to_dip": "0.2"}, "trim_to_dip takes True or a margin from 0 to 10 times the dip's width"),
    ({"first": 5, "around_minimum": 5}, "first and around_minimum each choose the rows: give one of them"),
    ({"skip": 1, "header_line": 1}, "skip and header_line each say where the table starts: give one of them"),
    ({"keep_missing": True, "drop_missing": True},
     "keep_missing refuses the rows that drop_missing drops: give one of them"),
])
def test_a_keyword_out_of_its_range_is_refused_by_its_name(keywords, refusal):
    with pytest.raises(ValueError) as refused:
        kav.read_table(b"t,x\n1,2\n2,1\n3,2\n", **keywords)
    assert str(refused.value) == refusal


def test_the_limits_of_the_keywords_are_taken():
    table = b"t,x\n" + b"".join(b"%d,%d\n" % (i, (i - 5) ** 2) for i in range(11))
    for keywords in ({"first": 512}, {"around_minimum": 1}, {"header_line": 0, "skip": None}, {"trim_to_dip": 0},
                     {"trim_to_dip": 10}, {"range": (0, 0)}, {"t_offset": 0}, {"every": 1}, {"skip": 1}):
        try:
            kav.read_table(table, **keywords)
        except ValueError as refused:  # a table too short for the choice, never the keyword
            assert not str(refused).startswith(tuple(keywords)), refused
