#!/usr/bin/env python3
"""Writes two reports of positions far out, each cut short as a fault leaves
it (no summary):

far_out.txt: the report a run started far out (x = 2e153, at rest) leaves
when it ends in an overflow fault, cut where the fault cuts it.

So far out the Earth and the Moon pull next to nothing, and in the turning
frame the craft, at rest in space, spirals away: with z = x + i y,
z'' + 2i z' - z = 0 gives z = 2e153 (1 + i t) e^(-i t). Its distance passes
1.34e154, where its square overflows, near t = 6.6; the report keeps only
whole 4096-byte blocks of its stream, of which the first four are kept here.
at_the_bound.txt: five rows at the corners of the farthest that
selvorin-plot draws, 1e300 distance units either way on both axes, then one
at the centre of mass.

Rows are printed as the report prints them: %15.5f with at most 18
significant digits, zeros after.
"""
import math


def fixed5(v):
    if abs(v) < 1e17:
        return "%.5f" % v
    mantissa, exponent = ("%.17e" % abs(v)).split("e")
    digits = mantissa.replace(".", "") + "0" * (int(exponent) - 17)
    return ("-" if v < 0 else "") + digits + ".00000"


def rows(points):
    return b"".join(b"%5d   %15s   %15s\r\n" % (10 * (k + 1), fixed5(x).encode(), fixed5(y).encode())
                    for k, (x, y) in enumerate(points))


def main():
    with open("../reference/selvorin.txt", "rb") as f:
        text = f.read()
    header = text[:text.index(b"   10   ")]
    spiral = []
    for step in range(10, 6601, 10):
        t = step / 1000
        spiral.append((2e153 * (math.cos(t) + t * math.sin(t)),
                       2e153 * (t * math.cos(t) - math.sin(t))))
    with open("far_out.txt", "wb") as f:
        f.write((header + rows(spiral))[:4 * 4096])
    b = 1e300
    with open("at_the_bound.txt", "wb") as f:
        f.write(header + rows([(b, -b), (-b, b), (-b, -b), (b, b), (0, 0)]))


main()
