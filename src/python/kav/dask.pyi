# SPDX-License-Identifier: MIT
"""Typing stubs of kav.dask (src/python/kav/dask.py)."""

from typing import Any, Literal, Optional, Union

import numpy as np

def table(ddf: Any, group: Any = "series", t: Any = "t", x: Any = "x", bootstrap: int = 0, *, seed: int = 0,
          t_offset: Union[None, Literal["auto"], float, np.datetime64] = None, threads: Optional[int] = 1,
          partitioned: bool = False) -> Any: ...
