#!/usr/bin/env python3
"""Cases at the edge of the estimates' bounds, worked out in exact arithmetic.

soft_ext settles a rounding from an estimate in double where the estimate lies
further than a bound from every halfway point between doubles, and runs the
chain of 64-bit operations elsewhere. A bound smaller than it must be passes
every case but those where the chain's value lies on the other side of a
halfway point from the estimate, nearer to it than the true bound: these
cases are made to be such, each with the estimate 0.5 to 1 times its bound
from a halfway point and the chain's double (tools/reference/reference.py's
emulation, the same rounding as the run's) the other neighbour of it.

- fvect: x + 2 vy lands 0.7 to 0.95 2^-64 above a halfway point between
  doubles near 1 (so that its rounding to 64 bits is that halfway point),
  and the two pulls, each below half a unit of the 64-bit value, are lost in
  turn: the chain ends on the halfway point itself, whose tie goes to the
  even double below, while the exact value lies 2.05 to 2.3 2^-64 above it,
  0.68 to 0.77 of the bound 2^-64 (3 |a| + ...). Halving the bound, or
  taking 2 for the first coefficient 3, makes the estimate settle it to the
  double above.
- the last stage's update x + (k1 + 2 k2 + 2 k3 + k4) h/6: k1 = 1 and the
  others below half a unit of it, so that each of the estimate's three sums
  in double loses nearly half a unit, with h / 6 and the product in double
  rounded down as well: the estimate falls 4 or more 2^-53 K |h/6| short,
  with x making it a double whose nearest halfway point lies 2 units of
  the increment above it (0.8 of the bound); halving the bound's K term
  settles it to that double, where the chain rounds up.
- the perigee search: two positions near the Earth, the second's square of
  the distance a few units below the first's and its root one unit below,
  but its square in double, before the search lowers it, not below the
  first's: a search that did not lower it would leave the second out.

Prints the cases as rows of C++ tables (hexadecimal floating point), with
the offset of each from its halfway point in bounds, for the tests:
    python3 tools/reference/estimate_cases.py
The choices are drawn from a fixed seed: the same rows every time.
"""

import os
import random
import sys
from fractions import Fraction as F

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402

U64 = F(1, 2**64)


def dbl(q):
    """q rounded to double, nearest, ties to even (an operation in double)."""
    return ref.round_bits(q, 53)


def hexf(q):
    return float(q).hex()


def halfway_distance(v):
    """The distance of v from the nearest halfway point between doubles, and
    the double nearest v."""
    hi = dbl(v)
    m, e = abs(hi), 0
    # the gap above and below |hi|
    k = m.numerator.bit_length() - m.denominator.bit_length()
    while F(2) ** k > m:
        k -= 1
    while F(2) ** (k + 1) <= m:
        k += 1
    ulp = F(2) ** (k - 52)
    below = ulp / 2 if m == F(2) ** k else ulp  # toward zero at a power of two
    half_gap = min(ulp, below) / 2
    return half_gap - abs(v - hi), hi


# ---------------------------------------------------------------------------
# fvect
# ---------------------------------------------------------------------------

def fvect_case(rng):
    rho = F(rng.randint(70, 95), 100)  # x + 2 vy above the halfway point [2^-64]
    r = 2**33 + int(rho * 2**22)  # x mod 2^-52, in units of 2^-86
    m = 2**52 + ((-r) % 2**34) + rng.randrange(2**17) * 2**34
    big = F(m, 2**86)  # in [2^-34, 2^-33)
    x = -big
    mu = dbl(big * 2 / 3)  # x + mu = -x / 3 or so
    # 2 vy: a double near 1 (even last bit) plus what makes 2 vy + x land
    # rho 2^-64 above the halfway point above it.
    d0 = 1 + F(2 * rng.randrange(2**40), 2**52)
    two_vy = d0 + big + F(r, 2**86)
    assert dbl(two_vy) == two_vy and dbl(two_vy / 2) == two_vy / 2
    vy = two_vy / 2
    # y: the Moon's pull -t2 = mu / r2^3 near 0.9 2^-64, the Earth's half that.
    target = F(rng.randint(85, 92), 100) * U64
    y = dbl(F(round((float(mu) / float(target)) ** (1 / 3) * 2**40), 2**40))
    vx = dbl(F(rng.randint(1, 2**30), 2**31))
    return mu, x, y, vx, vy


def fvect_check(mu, x, y, vx, vy):
    ref.configure(mu=float(mu))
    mustar = ref.MUSTAR
    F_ = ref.fvect([None, F(0), x, y, vx, vy])
    r1 = ref.dist(ref.r64(x + mu), y)
    r2 = ref.dist(ref.r64(x - mustar), y)
    a = 2 * vy + x
    t1 = (x + mu) * mustar / r1**3
    t2 = (x - mustar) * mu / r2**3
    v = a - t1 - t2
    d, hi = halfway_distance(v)
    factor = F(float.fromhex("0x1.004p-64"))
    bound = factor * (3 * abs(a) + 7 * abs(t1) + 6 * abs(t2))
    mutants = {
        "halved": bound / 2,
        "3, 6, 5": factor * (3 * abs(a) + 6 * abs(t1) + 5 * abs(t2)),
        "first 2": factor * (2 * abs(a) + 7 * abs(t1) + 6 * abs(t2)),
    }
    return F_[4], F_[5], hi, d, bound, mutants


# ---------------------------------------------------------------------------
# The last stage's slot update
# ---------------------------------------------------------------------------

def weighted_case(rng):
    # h in [4, 8) 2^-12, its ulp 2^-62: h / 6 = 2^-12 + (2 n / 3) 2^-64, a
    # third of its last place above the double below it for n = 2 mod 3.
    n = 3 * rng.randrange(1, 2**28) + 2
    h = F(6, 2**12) + n * F(1, 2**62)
    assert dbl(h) == h
    k1 = 1 + F(rng.randrange(2**44), 2**52)  # within 2^-8 of 1, every bit drawn
    k2 = F(rng.randint(4900, 4999), 10000) * F(1, 2**53)
    k3 = F(rng.randint(4900, 4999), 10000) * F(1, 2**53)
    k4 = F(rng.randint(9800, 9999), 10000) * F(1, 2**53)
    k2, k3, k4 = dbl(k2), dbl(k3), dbl(k4)
    return k1, k2, k3, k4, h


def weighted_check(k1, k2, k3, k4, h, rng):
    sixth = dbl(h / 6)
    s = dbl(dbl(dbl(k1 + 2 * k2) + 2 * k3) + k4)
    p = dbl(s * sixth)
    # x: a double 4 to 8 times p whose sum with p is a double.
    k = p.numerator.bit_length() - p.denominator.bit_length()
    while F(2) ** k > p:
        k -= 1
    while F(2) ** (k + 1) <= p:
        k += 1
    ulp_p = F(2) ** (k - 52)
    top = F(2) ** (k + 2)  # x just below it, hi at or above it
    x = top - 2 * ulp_p * rng.randrange(1, 2**10)
    if dbl(x + p) != x + p or x + p < top:
        return None
    hh = ref.div(h, ref.SIX)
    wsum = ref.r64(ref.r64(ref.r64(k1 + ref.r64(k2 * 2)) + ref.r64(k3 * 2)) + k4)
    chain = ref.r53(ref.r64(ref.r64(wsum * hh) + x))
    d, hi = halfway_distance(x + p)
    weight = dbl(dbl(abs(k1) + abs(k4)) + 2 * dbl(abs(k2) + abs(k3)))
    on_k = dbl(weight * abs(sixth))

    def bound_with(c):
        return dbl(dbl(dbl(on_k * c) + dbl(abs(x) * F(float.fromhex("0x1.004p-64"))))
                   + F(float.fromhex("0x1p-1060")))

    bound = bound_with(F(float.fromhex("0x1.42p-51")))
    mutant = bound_with(F(float.fromhex("0x1.42p-52")))
    return x, chain, hi, d, bound, mutant


# ---------------------------------------------------------------------------
# The searches' lowered square
# ---------------------------------------------------------------------------

def earth_squares(x, y):
    """The perigee search's square of the distance to the Earth, as the run
    works it out, its root, and the same square in double unlowered."""
    mu = ref.MU
    a = ref.r53(ref.r64(x + mu))
    chain = ref.r53(ref.r64(ref.sqr(a) + ref.sqr(y)))
    root = ref.r53(ref.sqrt64(chain))
    f = dbl(x + mu)
    in_double = dbl(dbl(f * f) + dbl(y * y))
    return chain, root, in_double


def search_case(rng):
    """Two positions, the second closer to the Earth by a square a few units
    smaller and a root one unit smaller, whose square in double, unlowered,
    is not below the first's: the perigee search must take the second."""
    radius = F(rng.randint(2**40, 2**41), 2**44)  # 0.06 to 0.13
    x1 = dbl(radius * F(rng.randint(-1000, 1000), 1000) - ref.MU)
    # a point on the circle: y from the square root of what x leaves
    rest = radius**2 - (x1 + ref.MU) ** 2
    if rest <= 0:
        return None
    y1 = dbl(F(round(float(rest) ** 0.5 * 2**60), 2**60))
    s1, root1, _ = earth_squares(x1, y1)
    for _ in range(400):
        x2 = x1 + rng.randint(-64, 64) * F(1, 2**60)
        y2 = y1 + rng.randint(-64, 64) * F(1, 2**60)
        x2, y2 = dbl(x2), dbl(y2)
        s2, root2, in_double2 = earth_squares(x2, y2)
        if s2 < s1 and root2 < root1 and in_double2 >= s1:
            return (x1, y1, x2, y2, s2, root2)
    return None


def main():
    rng = random.Random(2029)
    print("// fvect: {mu, x, y, vx, vy, ax, ay}, ax the chain's; the estimate's")
    print("// distance from the halfway point in bounds, and the breaks that settle it.")
    found = 0
    while found < 4:
        mu, x, y, vx, vy = fvect_case(rng)
        ax, ay, hi, d, bound, mutants = fvect_check(mu, x, y, vx, vy)
        caught = [name for name, b in mutants.items() if d > b]
        if ax == hi or d >= bound or "halved" not in caught or "first 2" not in caught:
            continue
        found += 1
        print("    {%s, %s, %s, %s, %s, %s, %s},  // %.3f of the bound; %s" % (
            hexf(mu), hexf(x), hexf(y), hexf(vx), hexf(vy), hexf(ax), hexf(ay),
            float(d / bound), ", ".join(caught)))
    print("// the last update: {k1, k2, k3, k4, h, x, the chain's new x}; the estimate's")
    print("// distance from the halfway point in bounds, and in halved bounds.")
    found = 0
    while found < 4:
        k1, k2, k3, k4, h = weighted_case(rng)
        got = weighted_check(k1, k2, k3, k4, h, rng)
        if got is None:
            continue
        x, chain, hi, d, bound, mutant = got
        if chain == hi or d >= bound or d <= mutant:
            continue
        found += 1
        print("    {%s, %s, %s, %s, %s, %s, %s},  // %.3f, %.3f" % (
            hexf(k1), hexf(k2), hexf(k3), hexf(k4), hexf(h), hexf(x), hexf(chain),
            float(d / bound), float(d / mutant)))
    ref.configure(mu=ref.CONSTANTS["earth_moon_mu"])
    print("// the perigee search: {x1, y1, x2, y2, the square and the distance at the second}")
    found = 0
    while found < 4:
        got = search_case(rng)
        if got is None:
            continue
        found += 1
        print("    {%s}," % ", ".join(hexf(v) for v in got))
    return 0


if __name__ == "__main__":
    sys.exit(main())
