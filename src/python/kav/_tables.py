# SPDX-License-Identifier: MIT
"""kav.read_table: a text table read by kav-import's own code."""

import warnings

from kav import _kav


class Table:
    """A table read by kav.read_table: t and x as kav would read the series
    file that kav-import writes (float32), and what was decided:

      columns     the numbers (from 1) of the t and x columns
      names       their names in the names line, or None
      units       their units, if a units line gives them, or None
      delimiter   'comma', 'semicolon', 'tab' or 'blanks'
      rows        the rows of the table, taken or not; dropped: rows dropped
                  for a missing value
      t_offset    what was subtracted from t (t_offset='auto' or a number), or
                  None: add it to To
      time_origin the first time stamp, where t held time stamps (t is then in
                  time_unit since it), else None
      summary     kav-import's line of what it read, skipped and chose
      warnings    kav-import's warnings (equal t, t that float32 does not keep,
                  a header of column numbers, a column passed over ...)

    It unpacks as (t, x): kav.analyse(*kav.read_table('run.csv'))."""

    def __init__(self, values):
        self.__dict__.update(values)

    def __iter__(self):
        return iter((self.t, self.x))

    def __len__(self):
        return len(self.t)

    def __repr__(self):
        return f"<kav.Table of {len(self.t)} pairs: {self.summary}>"


def read_table(path, *, columns=None, delimiter=None, skip=None, header_line=None, time_unit=None,
               drop_missing=False, range=None, every=None, first=None, around_minimum=None, t_offset=None):
    """Reads a text table with kav-import's rules, the same code.

    CSV, semicolon-, tab- or blank-separated, JSON lines or a JSON array of
    objects, gzip-compressed or not; UTF-8 or UTF-16; metadata, names, units
    and comment lines; ISO 8601 time stamps. A workbook, an archive, a PDF,
    an image or another binary format is refused naming it. Each
    keyword is the kav-import option of that name (see man kav-import). Where
    float32 does not keep t, a kav.PrecisionWarning says so (t_offset='auto'
    keeps them).

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The table.
    columns : (t, x), optional
        The t and x columns: numbers from 1 or names.
    delimiter : str, optional
        'comma', 'semicolon', 'tab', 'blanks' (or ',', ';', a tab).
    skip, header_line : int, optional
        Lines skipped before the table; the line of the column names.
    time_unit : {'s', 'min', 'h', 'd'}, optional
        The unit of t made of time stamps.
    drop_missing : bool, default False
        Drop rows with a missing value instead of refusing the table.
    range : (t1, t2), optional
        The rows whose t lie in t1..t2.
    every, first, around_minimum : int, optional
        Every n-th row; the first n rows; n rows around the lowest x.
    t_offset : None, 'auto' or float, optional
        Subtracted from t (kav-import's --time-offset).

    Returns
    -------
    Table
        Unpacks as (t, x), float32; holds what was decided.

    Raises
    ------
    ValueError
        A table kav-import refuses: 'FILE:LINE:COLUMN: why'.
    OSError
        A file that cannot be read."""
    options = []

    def option(name, value):
        if value is not None:
            options.extend([name, str(value)])

    if columns is not None:
        t_column, x_column = columns
        option("--columns", f"{t_column},{x_column}")
    option("--delimiter", delimiter)
    option("--skip", skip)
    option("--header-line", header_line)
    option("--time-unit", time_unit)
    if drop_missing:
        options.append("--drop-missing")
    if range is not None:
        low, high = range
        option("--range", f"{low}:{high}")
    option("--every", every)
    option("--first", first)
    option("--around-minimum", around_minimum)
    option("--time-offset", t_offset if t_offset is None or t_offset == "auto" else repr(float(t_offset)))
    table = Table(_kav._read_table(path, options))
    if table.__dict__.pop("precision_lost"):
        lost = next(w for w in table.warnings if "single precision" in w)
        warnings.warn(_kav.PrecisionWarning(lost), stacklevel=2)
    return table
