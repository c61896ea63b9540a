# SPDX-License-Identifier: MIT
"""Typing stubs of the kav package (src/python/kav_module.cpp and the package's Python files)."""

import os
from typing import Any, Dict, Iterator, List, Literal, Optional, Sequence, Tuple, Union
from typing import BinaryIO, Callable, Iterable, overload

import numpy as np
import numpy.typing as npt

SERIES_CAPACITY: int
__version__: str

_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class KavError(ValueError):
    """A failure of the program, with the block that kav prints for it."""

    code: int
    status: int
    message: str
    block: str
    class_text: str
    kind: Literal["io", "arithmetic", "refusal"]
    warnings: List[Tuple[str, str]]
    source: Any  # in the results of analyse_many: the series that failed; None elsewhere

class PrecisionWarning(UserWarning):
    """t that float32 does not keep; kav.analyse(t, x, t_offset="auto") keeps them."""

class Analysis:
    """The results of one analysis, as kav reports them."""

    source: Any  # in the results of analyse_many: the path, the group's value or the position

    @property
    def point_count(self) -> int: ...
    @property
    def smoothing_passes(self) -> int: ...
    @property
    def level_count(self) -> int: ...
    @property
    def snr(self) -> float: ...
    @property
    def minimum(self) -> float: ...
    @property
    def optimal_weight(self) -> float: ...
    @property
    def noise_propagation(self) -> float: ...
    @property
    def extremum(self) -> float: ...
    @property
    def error(self) -> float: ...
    @property
    def variance(self) -> float: ...
    @property
    def rms(self) -> float: ...
    @property
    def entropy(self) -> float: ...
    @property
    def symmetric_extremum(self) -> float: ...
    @property
    def t_offset(self) -> Union[None, float, np.datetime64]: ...
    @property
    def extremum_absolute(self) -> Union[float, np.datetime64]: ...
    @property
    def symmetric_extremum_absolute(self) -> Union[float, np.datetime64]: ...
    @property
    def symmetric_error(self) -> float: ...
    @property
    def symmetric_variance(self) -> float: ...
    @property
    def symmetric_rms(self) -> float: ...
    @property
    def symmetric_entropy(self) -> float: ...
    @property
    def series_t(self) -> npt.NDArray[np.float32]: ...
    @property
    def series_x(self) -> npt.NDArray[np.float32]: ...
    @property
    def grid_y(self) -> npt.NDArray[np.float32]: ...
    @property
    def grid_s(self) -> npt.NDArray[np.float32]: ...
    @property
    def level_y1(self) -> npt.NDArray[np.float32]: ...
    @property
    def level_y2(self) -> npt.NDArray[np.float32]: ...
    @property
    def level_s(self) -> npt.NDArray[np.float32]: ...
    @property
    def level_centroid(self) -> npt.NDArray[np.float32]: ...
    @property
    def restored_y(self) -> npt.NDArray[np.float32]: ...
    @property
    def restored_s(self) -> npt.NDArray[np.float32]: ...
    @property
    def warnings(self) -> List[Tuple[str, str]]: ...
    def report(self) -> str: ...
    def summary(self) -> str: ...
    def svg(self, title: Any = None, t_label: str = "t", x_label: str = "x") -> str: ...
    def to_dict(self) -> Dict[str, Union[None, int, float, np.datetime64, npt.NDArray[np.float32]]]: ...

class Bootstrap:
    """One-sigma errors of To and To(.5) from kav.bootstrap()."""

    @property
    def sigma_opt(self) -> float: ...
    @property
    def sigma_sym(self) -> float: ...
    @property
    def succeeded(self) -> int: ...
    @property
    def replicates(self) -> int: ...
    @property
    def block_length(self) -> int: ...

_TimeOffset = Union[None, Literal["auto"], float, np.datetime64]

def analyse(t: npt.ArrayLike, x: npt.ArrayLike, t_offset: _TimeOffset = None) -> Analysis: ...
def trim_to_dip(
    t: npt.ArrayLike, x: npt.ArrayLike, margin: float = 0.1
) -> Tuple[npt.NDArray[np.generic], npt.NDArray[np.generic]]: ...
def detrend(
    t: npt.ArrayLike, x: npt.ArrayLike, margin: float = 0.1
) -> Tuple[npt.NDArray[np.generic], npt.NDArray[np.float32]]: ...
def bootstrap(
    t: npt.ArrayLike, x: npt.ArrayLike, replicates: int = 200, seed: int = 0, t_offset: _TimeOffset = None
) -> Bootstrap: ...
def read_series(path: _Path) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]: ...
_Progress = Union[None, bool, Callable[[int, Optional[int]], object]]

@overload
def analyse_many(
    series: Union[Sequence[Union[_Path, Tuple[npt.ArrayLike, npt.ArrayLike]]], Any],
    threads: Optional[int] = None,
    *,
    group: Any = "series",
    t: Any = "t",
    x: Any = "x",
    t_offset: _TimeOffset = None,
    results: Literal["objects"] = "objects",
    bootstrap: Literal[0] = 0,
    seed: int = 0,
    progress: _Progress = None,
) -> List[Union[Analysis, KavError]]: ...
@overload
def analyse_many(
    series: Union[Iterable[Union[_Path, Tuple[npt.ArrayLike, npt.ArrayLike]]], Any],
    threads: Optional[int] = None,
    *,
    group: Any = "series",
    t: Any = "t",
    x: Any = "x",
    t_offset: _TimeOffset = None,
    results: Literal["table"],
    bootstrap: int = 0,
    seed: int = 0,
    progress: _Progress = None,
) -> Any: ...  # kav.table's DataFrame, or a dict of numpy arrays without pandas
class Table:
    """A table read by kav.read_table: t and x, and what was decided."""

    t: npt.NDArray[np.float32]
    x: npt.NDArray[np.float32]
    columns: Tuple[int, int]
    names: Tuple[Optional[str], Optional[str]]
    units: Tuple[Optional[str], Optional[str]]
    delimiter: str
    rows: int
    dropped: int
    t_offset: Optional[float]
    time_origin: Optional[str]
    time_unit: Optional[str]
    summary: str
    warnings: List[str]
    def __iter__(self) -> Iterator[npt.NDArray[np.float32]]: ...
    def __len__(self) -> int: ...

def read_table(
    source: Union[str, "os.PathLike[str]", "os.PathLike[bytes]", bytes, bytearray, memoryview, BinaryIO],
    *,
    columns: Optional[Tuple[Union[int, str], Union[int, str]]] = None,
    delimiter: Optional[Literal["comma", "semicolon", "tab", "blanks", ",", ";", "\t"]] = None,
    skip: Optional[int] = None,
    header_line: Optional[int] = None,
    time_unit: Optional[Literal["s", "min", "h", "d"]] = None,
    drop_missing: bool = False,
    range: Optional[Tuple[Any, Any]] = None,
    every: Optional[int] = None,
    first: Optional[int] = None,
    around_minimum: Optional[int] = None,
    t_offset: Union[None, Literal["auto"], float] = None,
    trim_to_dip: Union[None, bool, float] = None,
    detrend: bool = False,
    date_order: Optional[Literal["mdy", "dmy", "ymd"]] = None,
    keep_missing: bool = False,
    decimal_mark: Optional[Literal["point", "comma"]] = None,
) -> Table: ...
def plot(a: Analysis, ax: Any = None, *, t_label: str = "t", x_label: str = "x") -> Tuple[Any, Any]: ...
def table(results: Sequence[Union[Analysis, KavError]]) -> Any: ...
def find_dips(t: npt.ArrayLike, x: npt.ArrayLike, *, min_depth: float = 4.0, baseline_block: Optional[int] = None) -> Any: ...
def analyse_dips(
    t: npt.ArrayLike,
    x: npt.ArrayLike,
    *,
    min_depth: float = 4.0,
    baseline_block: Optional[int] = None,
    period: Union[None, Literal["auto"], float] = None,
    epoch: Any = None,
    quadratic: bool = False,
    bootstrap: int = 0,
    seed: int = 0,
) -> Any: ...
def fit_period(
    times: npt.ArrayLike,
    sigmas: Optional[npt.ArrayLike] = None,
    cycles: Optional[npt.ArrayLike] = None,
    *,
    period: Optional[float] = None,
    epoch: Any = None,
    quadratic: bool = False,
) -> Dict[str, Any]: ...
def plot_dips(dips: Any, t: npt.ArrayLike, x: npt.ArrayLike, *, ax: Any = None) -> List[Any]: ...
