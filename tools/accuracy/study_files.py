# SPDX-License-Identifier: MIT
"""What both accuracy studies need of the checkout: the kav Python module and
the marked section of docs/accuracy.md that each one rewrites."""

import glob
import importlib
import os
import shutil
import sys

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def import_kav(*required):
    """The kav module holding every attribute named in required, where it is
    installed, else where this checkout's build put it (a package folder kav/);
    None where there is none."""
    folders = [None] + [os.path.dirname(os.path.dirname(found)) for found in
                        sorted(glob.glob(os.path.join(REPOSITORY, "build*", "**", "kav", "__init__.py"),
                                         recursive=True))]
    for folder in folders:
        if folder is not None:
            sys.path.insert(0, folder)
        try:
            kav = importlib.import_module("kav")
            if all(hasattr(kav, name) for name in required):
                return kav
        except ImportError:
            pass
        if folder is not None:
            sys.path.pop(0)
        for name in [name for name in sys.modules if name == "kav" or name.startswith("kav.")]:
            del sys.modules[name]
    return None


def update_document(document, begin, end, text):
    """Puts text between the markers begin and end of the document; False
    where the document lacks them."""
    with open(document, encoding="utf-8") as f:
        content = f.read()
    if begin not in content or end not in content:
        return False
    before, rest = content.split(begin, 1)
    _, after = rest.split(end, 1)
    with open(document, "w", encoding="utf-8") as f:
        f.write(before + begin + "\n" + text + "\n" + end + after)
    return True


CLAIMS_HEAD = ("# The figures the documents quote\n\n"
               "Written by the accuracy studies (tools/accuracy/study.py and physical.py), each into its own\n"
               "part; README.md, the man pages, the Python docstrings and docs/accuracy.md quote these\n"
               "figures and nothing else (tests/lint/check_claims.py holds them to it).\n")


def write_claims(path, part, text):
    """Puts text into the part of the claims table at path (made where missing)."""
    begin, end = f"<!-- {part}: begin -->", f"<!-- {part}: end -->"
    if not os.path.exists(path):
        with open(path, "w", encoding="utf-8") as f:
            f.write(CLAIMS_HEAD)
    with open(path, encoding="utf-8") as f:
        content = f.read()
    if begin not in content:
        with open(path, "a", encoding="utf-8") as f:
            f.write(f"\n## {part[0].upper() + part[1:]}\n\n{begin}\n{end}\n")
    update_document(path, begin, end, text)


def quick_check_status(name, problems, scratch):
    """Prints each problem of a quick run as "NAME: FAIL: ...", removes the
    scratch folder of a run that passed (a failed one keeps it to be read),
    and gives the exit status: 1 where any problem was found."""
    for problem in problems:
        print(f"{name}: FAIL: {problem}")
    if scratch and not problems:
        shutil.rmtree(scratch)
    return 1 if problems else 0
