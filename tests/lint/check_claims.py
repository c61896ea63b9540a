#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The figures that README.md, the man pages, the Python docstrings and
docs/accuracy.md quote are those of docs/accuracy/claims.md, which the
accuracy studies write: each quote below names its claim, and the claim's
figure must stand in the document (roff escapes and line breaks aside).
A rerun of a study that moves a figure fails here until the words follow.

Usage: check_claims.py SOURCE_DIR. Exits 1 on any quote that is not there."""
import re
import sys

# (document, claim): the document quotes the claim's figure.
QUOTES = [
    ("README.md", "e_to_coverage"),
    ("README.md", "median_ratio"),
    ("README.md", "physical_root_n_coverage"),
    ("README.md", "physical_sym_better_gap"),
    ("README.md", "bootstrap_boot_to_pooled"),
    ("README.md", "physical_mostly_baseline_helps"),
    ("man/kav.1", "e_to_coverage"),
    ("man/kav.1", "median_ratio_n16"),
    ("man/kav.1", "median_ratio_n512"),
    ("man/kav.1", "physical_sym_better_gap"),
    ("man/kav-batch.1", "e_to_coverage"),
    ("man/kav-batch.1", "median_ratio"),
    ("man/kav-batch.1", "bootstrap_boot_to_pooled"),
    ("man/kav-plot.1", "e_to_coverage"),
    ("src/python/kav_module.cpp", "e_to_coverage"),
    ("src/engine/result_fields.h", "e_to_coverage"),
    ("src/engine/result_fields.h", "median_ratio"),
    ("src/python/kav_module.cpp", "physical_mostly_baseline_helps"),
    ("docs/accuracy.md", "physical_trimmed_e_to_coverage"),
    ("docs/accuracy.md", "physical_trimmed_mostly_baseline"),
    ("docs/accuracy.md", "physical_trim_gain"),
    ("docs/accuracy.md", "physical_mostly_baseline_helps"),
    ("docs/accuracy.md", "physical_quiet_trim_helps"),
    ("docs/accuracy.md", "bootstrap_boot_to_groups"),
    ("docs/accuracy.md", "bootstrap_trim_boot_to_groups"),
    ("docs/accuracy.md", "dips_found_10"),
    ("docs/accuracy.md", "dips_false_10"),
    ("docs/accuracy.md", "dips_identical"),
    ("docs/accuracy.md", "dips_period_3_sigma"),
    ("README.md", "dips_found_10"),
    ("README.md", "dips_period_3_sigma"),
]

ROFF = {r"\(en": "–", r"\(mi": "−", r"\-": "-", r"\(sr": "√", r"\(->": "→", r"\ ": " "}


def readable(text):
    for escape, character in ROFF.items():
        text = text.replace(escape, character)
    text = text.replace('\\n"\n      "', " ").replace('\\n', " ")  # C++ string literals broken over lines
    text = re.sub(r'"\s*\n\s*"', "", text)
    return re.sub(r"\s+", " ", text).replace(" %", "%")


def main(source):
    figures = {}
    with open(f"{source}/docs/accuracy/claims.md", encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) >= 3 and re.fullmatch(r"[a-z0-9_]+", cells[0]) and cells[0] != "claim":
                figures[cells[0]] = re.sub(r"\s+", " ", cells[1]).replace(" %", "%")
    failures = 0
    texts = {}
    for document, claim in QUOTES:
        if claim not in figures:
            print(f"check_claims: {claim} is not in docs/accuracy/claims.md")
            failures += 1
            continue
        if document not in texts:
            with open(f"{source}/{document}", encoding="utf-8") as f:
                texts[document] = readable(f.read())
        if figures[claim] not in texts[document]:
            print(f"check_claims: {document} does not quote {claim} as \"{figures[claim]}\"")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
