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
    """read_table(path, *, columns=None, delimiter=None, skip=None, header_line=None, time_unit=None,
    drop_missing=False, range=None, every=None, first=None, around_minimum=None, t_offset=None) -> Table

    Reads a text table (CSV, semicolon-, tab- or blank-separated, JSON lines;
    UTF-8 or UTF-16; metadata, names, units and comment lines; ISO 8601 time
    stamps) with kav-import's rules, the same code: each argument is the
    kav-import option of that name (see man kav-import). columns is a pair
    (t, x) of column numbers from 1 or names; range a pair (t1, t2); t_offset
    'auto' or a number (kav-import's --time-offset). A table kav-import
    refuses is a ValueError 'FILE:LINE:COLUMN: why'; a file that cannot be
    read an OSError. Where float32 does not keep t, a kav.PrecisionWarning
    says so (t_offset='auto' keeps them). The result unpacks as (t, x)."""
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
