# SPDX-License-Identifier: MIT
"""kav.read_table: a text table read by kav-import's own code."""

import warnings

from kav import _kav


class Table:
    """A table read by kav.read_table: t and x as kav would read the series
    file that kav-import writes (float32), and what was decided:

      columns     the numbers (from 1) of the t and x columns; t is 0 where it
                  comes from the sample number (one value a line, below a
                  header's start and increment)
      names       their names in the names line, or None
      units       their units, if a units line gives them, or None
      delimiter   'comma', 'semicolon', 'tab' or 'blanks'
      rows        the rows of the table, taken or not; dropped: rows dropped
                  for a missing value (keep_missing=True refuses them)
      t_offset    what was subtracted from t (t_offset='auto' or a number), or
                  None: add it to To
      time_origin the first time stamp, where t held time stamps (t is then in
                  time_unit since it), else None
      summary     kav-import's line of what it read, skipped and chose
      warnings    kav-import's warnings (equal t, t that float32 does not keep,
                  a header of column numbers, a column passed over ...), the
                  options they name as keywords (t_offset='auto')

    It unpacks as (t, x): kav.analyse(*kav.read_table('run.csv'))."""

    def __init__(self, values):
        self.__dict__.update(values)

    def __iter__(self):
        return iter((self.t, self.x))

    def __len__(self):
        return len(self.t)

    def __repr__(self):
        return f"<kav.Table of {len(self.t)} pairs: {self.summary}>"


# The most bytes read from a file object: one more than the importer takes,
# so that a longer table is refused as too large rather than cut.
_MOST_BYTES = (64 << 20) + 1


def _source_of(source):
    """(path, content, name): a path as it is, the bytes of bytes-like content
    or of a binary file object, and the name the messages give it."""
    if isinstance(source, (bytes, bytearray, memoryview)):
        return None, bytes(source), "<bytes>"
    read = getattr(source, "read", None)
    if read is None:
        return source, None, ""
    # A raw stream may return fewer bytes than asked before its end.
    chunks, size = [], 0
    while size < _MOST_BYTES:
        chunk = read(_MOST_BYTES - size)
        if isinstance(chunk, str):
            raise TypeError("read_table takes a binary file object (opened with 'rb'), not a text one")
        if not chunk:
            break
        chunks.append(bytes(chunk))
        size += len(chunks[-1])
    name = getattr(source, "name", None)
    return None, b"".join(chunks), name if isinstance(name, str) else "<file>"


def read_table(source, *, columns=None, delimiter=None, skip=None, header_line=None, time_unit=None,
               drop_missing=False, range=None, every=None, first=None, around_minimum=None, t_offset=None,
               trim_to_dip=None, detrend=False, date_order=None, keep_missing=False,
               decimal_mark=None):
    """Reads a text table with kav-import's rules, the same code.

    CSV, semicolon-, tab- or blank-separated, JSON lines or a JSON array of
    objects, gzip-compressed or not; UTF-8 or UTF-16, other bytes taken as
    kav-import takes them (a Windows-1252 header's degree sign is shown as
    '\\xb0' in names and messages); metadata, names, units and comment
    lines; ISO 8601 time stamps. A workbook, an archive, a PDF, an image or
    another binary format is refused naming it. Each keyword is the
    kav-import option of that name (see man kav-import), and a refusal of a
    keyword names it. A row whose t or x is empty, NaN, NA or null is
    dropped and counted (keep_missing=True refuses the table instead). t is
    read as the table writes it: where float32 does not keep t, a
    kav.PrecisionWarning says so (t_offset='auto' keeps them), where
    kav-import subtracts the round offset by itself.

    Parameters
    ----------
    source : str, os.PathLike, bytes or a binary file object
        The table: a path, its bytes (bytes, bytearray, memoryview), or a
        file object opened with 'rb' (read to its end).
    columns : (t, x), optional
        The t and x columns: numbers from 1 or names.
    delimiter : str, optional
        'comma', 'semicolon', 'tab', 'blanks' (or ',', ';', a tab).
    skip, header_line : int, optional
        Lines skipped before the table; the line of the column names (0:
        none).
    time_unit : {'s', 'min', 'h', 'd'}, optional
        The unit of t made of time stamps.
    keep_missing : bool, default False
        Refuse a table with a row whose t or x is missing, rather than
        drop the row.
    drop_missing : bool, default False
        Drop such rows even where they are more than half the rows (a
        table is refused then without it).
    range : (t1, t2), optional
        The rows whose t lie in t1..t2.
    every, first, around_minimum : int, optional
        Every n-th row; the first n rows; n rows around the lowest x.
    t_offset : None, 'auto' or float, optional
        Subtracted from t (kav-import's --time-offset).
    trim_to_dip : None, True or float, optional
        Only the rows of the dip, widened by this margin (True: 0.1) times
        its width on each side, at least 32 rows (--trim-to-dip).
    detrend : bool, default False
        x minus a line fitted to the rows beside the dip (--detrend).
    date_order : {'mdy', 'dmy', 'ymd'}, optional
        How dates such as 3/4/2024 are written, where no day above 12
        tells (--date-order).
    decimal_mark : {'point', 'comma'}, optional
        The decimal mark of t's and x's numbers, where '1.000' or '1,000'
        could be a decimal number or a thousand (--decimal-mark).

    Returns
    -------
    Table
        Unpacks as (t, x), float32; holds what was decided.

    Raises
    ------
    ValueError
        A keyword out of its range ('every takes a number of rows, 1 or
        more'), or a table kav-import refuses: 'FILE:LINE:COLUMN: why',
        the options it names written as keywords ('without keep_missing=True
        the row is dropped', 'every=40', "date_order='mdy'").
    OSError
        A file that cannot be read."""
    path, content, name = _source_of(source)
    table = Table(_kav._read_table(path, content, name, columns=columns, delimiter=delimiter, skip=skip,
                                   header_line=header_line, time_unit=time_unit, drop_missing=drop_missing,
                                   range=range, every=every, first=first, around_minimum=around_minimum,
                                   t_offset=t_offset, trim_to_dip=trim_to_dip, detrend=detrend,
                                   date_order=date_order, keep_missing=keep_missing,
                                   decimal_mark=decimal_mark))
    if table.__dict__.pop("precision_lost"):
        lost = next(w for w in table.warnings if "single precision" in w)
        warnings.warn(_kav.PrecisionWarning(lost), stacklevel=2)
    return table
