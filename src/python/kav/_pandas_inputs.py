# SPDX-License-Identifier: MIT
"""pandas objects as the numpy arrays kav reads.

- Two Series are paired by their index labels, as pandas pairs them: the
  same labels in another order put x in the order of t; different labels,
  or duplicate labels in indexes that differ, are refused (ValueError)
  rather than paired by position.
- Date-times with a time zone become UTC datetime64[ns]; the nullable dtypes
  (Int64, Float64, boolean: what convert_dtypes() gives) become their numpy
  dtype. A missing value (pd.NA, NaT) is refused naming its position and
  label, as kav refuses NaN: kav never drops a pair it was given.
- Durations (timedelta64) stay numpy durations, which kav reads as seconds.
"""

import numpy as np


def is_pandas(value):
    return type(value).__module__.startswith("pandas.")


def column_values(values, name):
    """A pandas Series, Index or array as a numpy array kav reads, or `values`
    itself when it is no pandas object."""
    if not is_pandas(values) or not hasattr(values, "dtype"):
        return values
    dtype = values.dtype
    index = getattr(values, "index", None)
    if index is None:
        index = range(len(values))
    if getattr(dtype, "tz", None) is not None or dtype.kind in "mM":
        target = "timedelta64[ns]" if dtype.kind == "m" else "datetime64[ns]"
        array = np.asarray(values.to_numpy(dtype=target))  # a zone's date-times as UTC
        missing = np.isnat(array)
    elif hasattr(dtype, "numpy_dtype"):  # the nullable dtypes: a mask beside the numbers
        missing = np.asarray(values.isna())
        array = None if missing.any() else values.to_numpy(dtype=dtype.numpy_dtype)
    else:
        return values.to_numpy()
    if missing.any():
        position = int(np.argmax(missing))
        raise ValueError(f"{name} has a missing value (pd.NA or NaT) at position {position} (label "
                         f"{index[position]!r}): kav analyses every pair it is given, so drop the row first "
                         f"(for example with DataFrame.dropna())")
    return array


def aligned(t, x, name=""):
    """t and x as numpy arrays, x put in the order of t's index labels where both are Series."""
    prefix = f"{name} " if name else ""
    if hasattr(t, "index") and hasattr(x, "index") and is_pandas(t) and is_pandas(x):
        if not t.index.equals(x.index):
            problem = None
            if len(t.index) != len(x.index):
                problem = f"{len(t.index)} labels against {len(x.index)}"
            elif t.index.has_duplicates or x.index.has_duplicates:
                problem = "their labels repeat, so they cannot be paired by label"
            else:
                absent = ~t.index.isin(x.index)
                if absent.any():
                    problem = f"t's label {t.index[int(np.argmax(absent))]!r} is not in x's index"
            if problem is not None:
                raise ValueError(f"{prefix}t and x are pandas Series whose indexes differ ({problem}): kav pairs "
                                 f"them by label, as pandas does; align them first, for example "
                                 f"t, x = t.align(x, join='inner'), or pass t.to_numpy() and x.to_numpy() to pair "
                                 f"them by position")
            x = x.reindex(t.index)
    return column_values(t, prefix + "t"), column_values(x, prefix + "x")
