"""The DOP853 coefficients as src/dynamics/dop853_tableau.hpp holds them, for
the Python tools: each row of terms by its name ({j: published decimal text}),
each c_i by its name, read from the header itself (one place for each number).
"""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "dynamics",
                      "dop853_tableau.hpp")

_ROW = re.compile(r"inline constexpr Term (\w+)\[\] = \{(.*?)\};", re.S)
_TERM = re.compile(r"\{(\d+), ([-+0-9.eE]+)\}")
_NODE = re.compile(r"inline constexpr double (c\d+) = ([-+0-9.eE]+);")


def read(header=HEADER):
    """({row name: {j: text}}, {c name: text}) of the header."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    rows = {}
    for name, body in _ROW.findall(text):
        terms = {}
        for j, number in _TERM.findall(body):
            assert int(j) not in terms, (name, j)
            terms[int(j)] = number
        rows[name] = terms
    nodes = dict(_NODE.findall(text))
    return rows, nodes


ROWS, NODES = read()
