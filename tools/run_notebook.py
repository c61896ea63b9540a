#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a notebook from top to bottom in its own folder (Debian's
python3-nbclient and python3-ipykernel), with the kav package of the
environment (PYTHONPATH=build/python, or an installed one).

Usage: run_notebook.py NOTEBOOK [--write | --check]
  (neither)  runs it; fails when a cell raises
  --write    runs it and saves the executed copy in its place, with its
             outputs and pictures, as the repository keeps it
  --check    runs it and compares with the saved copy: every text and every
             SVG picture the same, and a PNG picture (matplotlib's, whose
             pixels follow matplotlib's version) wherever the copy has one
Exits 0 when all is well, 1 otherwise, 2 on a usage error."""
import os
import pathlib
import sys

import nbformat
from nbclient import NotebookClient
from nbclient.exceptions import CellExecutionError

CELL_TIMEOUT = 300
# The kernel's debugger warns of frozen modules on every start; nothing here debugs.
os.environ.setdefault("PYDEVD_DISABLE_FILE_VALIDATION", "1")
# The kernel's own backend shows the figures in the notebook; another (Agg) would show none.
os.environ.pop("MPLBACKEND", None)
# The kernel runs in the notebook's folder: PYTHONPATH=build/python must still find the package.
if os.environ.get("PYTHONPATH"):
    os.environ["PYTHONPATH"] = os.pathsep.join(os.path.abspath(p) for p in os.environ["PYTHONPATH"].split(os.pathsep))


def outputs_of(cell):
    """What a cell showed, as compared: texts and SVG exactly, PNG by its place."""
    shown = []
    for output in cell.get("outputs", []):
        if output["output_type"] == "stream":
            shown.append((output["name"], output["text"]))
        elif output["output_type"] == "error":
            shown.append(("error", output["ename"], output["evalue"]))
        else:
            data = output.get("data", {})
            for kind in sorted(data):
                shown.append((kind, "(a picture)" if kind == "image/png" else data[kind]))
    return shown


def main(arguments):
    if len(arguments) not in (1, 2) or (len(arguments) == 2 and arguments[1] not in ("--write", "--check")):
        print(__doc__, file=sys.stderr)
        return 2
    path = pathlib.Path(arguments[0]).resolve()
    saved = nbformat.read(path, as_version=4)
    notebook = nbformat.read(path, as_version=4)
    client = NotebookClient(notebook, timeout=CELL_TIMEOUT, kernel_name="python3",
                            resources={"metadata": {"path": str(path.parent)}})
    try:
        client.execute()
    except CellExecutionError as error:
        print(f"{path.name}: a cell failed:\n{error}", file=sys.stderr)
        return 1
    mode = arguments[1] if len(arguments) == 2 else None
    if mode == "--write":
        nbformat.write(notebook, path)
        print(f"{path.name}: executed and saved")
    elif mode == "--check":
        cells = [cell for cell in notebook.cells if cell.cell_type == "code"]
        saved_cells = [cell for cell in saved.cells if cell.cell_type == "code"]
        if [cell.source for cell in cells] != [cell.source for cell in saved_cells]:
            print(f"{path.name}: the cells differ from the saved copy's", file=sys.stderr)
            return 1
        for number, (cell, saved_cell) in enumerate(zip(cells, saved_cells), 1):
            if outputs_of(cell) != outputs_of(saved_cell):
                print(f"{path.name}: code cell {number} shows other outputs than the saved copy; rerun "
                      f"tools/run_notebook.py {arguments[0]} --write\n--- saved: {outputs_of(saved_cell)!r:.2000}\n"
                      f"--- now: {outputs_of(cell)!r:.2000}", file=sys.stderr)
                return 1
        print(f"{path.name}: ran from top to bottom; the saved copy shows what it shows")
    else:
        print(f"{path.name}: ran from top to bottom")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
