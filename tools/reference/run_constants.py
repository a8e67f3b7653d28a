"""The run's constants as src/selvorin/constants.hpp holds them, for the
Python tools and checkers: each `constexpr TYPE NAME = VALUE;` of the header
by its name, a float or an int as the text reads."""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "selvorin",
                      "constants.hpp")

_DEFINITION = re.compile(r"^\s*constexpr\s+[\w:]+\s+(\w+)\s*=\s*([-+0-9.eE]+)\s*;", re.M)


def read(header=HEADER):
    """{name: value} of the header's constants."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    values = {}
    for name, number in _DEFINITION.findall(text):
        is_int = re.fullmatch(r"[-+]?\d+", number) is not None
        values[name] = int(number) if is_int else float(number)
    return values


CONSTANTS = read()
