#!/usr/bin/env python3
"""The accuracy tables of the documents are selvorin-accuracy's output.

    readme_accuracy_check.py SELVORIN_ACCURACY DOCUMENT...

Every data row of every table the program prints must stand in one of the
documents as a table row: the same cells, or the first of them, at least
four (a document may leave out a column at the end), written with a minus
sign or a hyphen. A figure of the documents that the program no longer
prints fails the test.

The prose that quotes the program's figures stands between the lines
<!-- selvorin-accuracy's figures --> and <!-- end of selvorin-accuracy's
figures -->: every number written there must be one the program prints."""

import re
import subprocess
import sys

from picture_checks import check, summary


def cells(line):
    """The cells of a Markdown table row, minus signs read as hyphens."""
    return [c.strip().replace("\u2212", "-") for c in line.strip().strip("|").split("|")]


def table_rows(text):
    """The data rows of the text's tables: not the header, not the rule."""
    rows, previous = [], ""
    for line in text.splitlines():
        line = line.strip()  # a table inside a list item is indented
        if line.startswith("|") and not previous.startswith("|"):
            header = True  # the first row of a table
        elif line.startswith("|"):
            header = False
        previous = line
        if line.startswith("|") and not header and not set(line) <= set("|-: "):
            rows.append(cells(line))
    return rows


QUOTE_START = "<!-- selvorin-accuracy's figures -->"
QUOTE_END = "<!-- end of selvorin-accuracy's figures -->"
NUMBER = re.compile(r"\d[\d,]*(?:\.\d+)?(?:e[-+]\d+)?")


def numbers(text):
    """The numbers of a text as written, without a comma or a point after."""
    return [n.rstrip(",.") for n in NUMBER.findall(text)]


def quoted(text):
    """The passages of the text between the quotation's marks."""
    return re.findall(re.escape(QUOTE_START) + "(.*?)" + re.escape(QUOTE_END), text, re.S)


def stands_in(row, written):
    return any(len(w) >= min(4, len(row)) and row[:len(w)] == w for w in written)


def main():
    program, documents = sys.argv[1], sys.argv[2:]
    run = subprocess.run([program], capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", f"status {run.returncode}, {run.stderr}")
    printed = table_rows(run.stdout)
    check(len(printed) > 0, "the program prints tables")
    written, passages = [], []
    for document in documents:
        with open(document, encoding="utf-8") as f:
            text = f.read()
        written += table_rows(text)
        passages += quoted(text)
    for row in printed:
        check(stands_in(row, written), "not in the documents: | " + " | ".join(row) + " |")
    check(len(passages) > 0, "no document quotes the program's figures")
    printed_numbers = set(numbers(run.stdout))
    for passage in passages:
        for number in numbers(passage):
            check(number in printed_numbers, f"quoted but not printed: {number}")
    return summary()


if __name__ == "__main__":
    sys.exit(main())
