# SPDX-License-Identifier: MIT
"""Typing stubs of kav.dask (src/python/kav/dask.py)."""

from typing import Any, Optional

def table(ddf: Any, group: Any = "series", t: Any = "t", x: Any = "x", bootstrap: int = 0, *,
          threads: Optional[int] = 1, partitioned: bool = False) -> Any: ...
