#!/usr/bin/env python3
"""The five equilibrium points of the rotating frame, worked out independently.

For each mass fraction mu (a double, taken exactly) the collinear points are
the roots of the force on the x axis, solved by bisection in mpmath at 800
bits (not the quintics the program solves), and each point's Jacobi constant
2 Omega(x, y) = x^2 + y^2 + 2 (1 - mu)/r1 + 2 mu/r2 is taken at the exact
point. Every value is then rounded to the nearest double (through an exact
Fraction) and written in hexadecimal.

Usage: python3 tools/reference/equilibria.py > testdata/equilibria/points.csv
"""

import random
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

mp.prec = 800


def nearest_double(value):
    """The double nearest to an mpf value (ties to even), through a Fraction."""
    sign, man, exp, _ = value._mpf_
    exact = Fraction(man) * Fraction(2) ** exp
    return float(-exact if sign else exact)


def bisect(f, lo, hi):
    """The root of f in (lo, hi), f(lo) and f(hi) of opposite signs."""
    f_lo = f(lo)
    for _ in range(1400):
        middle = (lo + hi) / 2
        if middle == lo or middle == hi:
            break
        if (f(middle) < 0) == (f_lo < 0):
            lo, f_lo = middle, f(middle)
        else:
            hi = middle
    return (lo + hi) / 2


def two_omega(mu, x, y):
    r1 = mpmath.sqrt((x + mu) ** 2 + y ** 2)
    r2 = mpmath.sqrt((x - 1 + mu) ** 2 + y ** 2)
    value = x * x + y * y + 2 * (1 - mu) / r1
    if mu != 0:
        value += 2 * mu / r2
    return value


def points(mu_double):
    mu = mpf(mu_double)
    tiny = mpf(2) ** -1200
    if mu == 0:
        g1 = g2 = mpf(0)
    else:
        # L1: x = 1 - mu - g, between the bodies: x - (1-mu)/(1-g)^2 + mu/g^2 = 0
        g1 = bisect(lambda g: (1 - mu - g) - (1 - mu) / (1 - g) ** 2 + mu / g ** 2, tiny,
                    mpf(1) - tiny)
        # L2: x = 1 - mu + g, beyond the smaller: x - (1-mu)/(1+g)^2 - mu/g^2 = 0
        g2 = bisect(lambda g: (1 - mu + g) - (1 - mu) / (1 + g) ** 2 - mu / g ** 2, tiny,
                    mpf(1))
    # L3: x = -mu - g, beyond the larger: x + (1-mu)/g^2 + mu/(1+g)^2 = 0
    g3 = bisect(lambda g: (-mu - g) + (1 - mu) / g ** 2 + mu / (1 + g) ** 2, tiny, mpf(2))
    xs = [1 - mu - g1, 1 - mu + g2, -mu - g3]
    x45, y45 = mpf(1) / 2 - mu, mpmath.sqrt(3) / 2
    cs = [two_omega(mu, x, 0) for x in xs] + [two_omega(mu, x45, y45)]
    return xs + [x45, y45] + cs + [g1, g2, g3]


def main():
    named = [
        0.0, 5e-324, 1e-300, 1e-15,
        1.654744246098620e-08,   # Mars-Phobos
        3.040423404760033e-06,   # Sun-Earth
        2.528002769605928e-05,   # Jupiter-Europa
        2.366393349989259e-04,   # Saturn-Titan
        9.538811519345121e-04,   # Sun-Jupiter
        0.01212856276531231,     # 1/82.45, the built-in run's
        0.01215058560962404,     # the JPL catalogue's Earth-Moon
        0.012277471,             # Arenstorf's
        0.05, 0.1085414360109895, 0.2, 0.2499999999999999, 0.25, 1 / 3, 0.45,
        0.4999, 0.49999999, 0.4999999999999999, 0.5,
    ]
    generator = random.Random(31)
    drawn = [10 ** generator.uniform(-12, -0.302) for _ in range(8)]
    drawn += [generator.uniform(0, 0.5) for _ in range(8)]
    out = sys.stdout
    out.write("# python3 tools/reference/equilibria.py > testdata/equilibria/points.csv\n")
    out.write("mu,l1_x,l2_x,l3_x,l45_x,l45_y,l1_c,l2_c,l3_c,l45_c,l1_gamma,l2_gamma,l3_gamma\n")
    for mu in named + drawn:
        values = [nearest_double(v) for v in points(mu)]
        out.write(",".join([mu.hex()] + [v.hex() for v in values]) + "\n")


if __name__ == "__main__":
    main()
