#!/usr/bin/env python3
"""The constants of the estimates' error bounds, worked out in exact arithmetic.

The estimates in double (src/numeric/two_double.hpp and its users) settle a
rounding of the run's chain of 64-bit operations where the estimate lies
further than a bound from every halfway point between doubles; elsewhere they
test that a value cannot fall below another. Each bound is an expression of
constants typed in the code. This script derives, for each place, the least
value each constant may have, from the error terms the comment beside the code
states: a rounding to double moves a value by at most 2^-53 of it, one to 64
bits by at most 2^-64 (u), one that underflows in double by at most 2^-1075;
the bound's own arithmetic in double, rounding to nearest, may lower it by a
factor (1 - 2^-53) at each operation. Every number is an exact Fraction.

Each place in the code is marked by a comment naming it,
    // Its constants: tools/bounds.py, "NAME".
on the line before the statement that holds the constants; the numbers of
that statement, in order, are the place's constants.

Usage: python3 tools/bounds.py [ROOT]
    Prints each place, its constants in the code and the least values derived.
       python3 tools/bounds.py --check [ROOT]
    The same, and status 1 where a constant in the code is smaller than the
    derived one (or differs from a structural one), or where the code's marked
    places and this script's list are not the same places.
ROOT is the source tree (default: the one this script is in).
Standard library only.
"""

import os
import re
import sys
from fractions import Fraction as F

D = F(1, 2**53)  # one rounding to double: at most this of the value
U = F(1, 2**64)  # one rounding to 64 bits (the extended format): u
UNDER = F(1, 2**1075)  # one rounding in double where it underflows: absolute


def gamma(n, unit):
    """n roundings of a sum of n + 1 terms: the error is at most gamma(n) of
    the sum of the terms' magnitudes (Higham's gamma_n)."""
    return n * unit / (1 - n * unit)


def chain(n, unit=U):
    """A value through n roundings in a row: off by at most this of it."""
    return (1 + unit) ** n - 1


def lowered(k):
    """What k operations of the bound's own arithmetic in double (products
    and sums of non-negative terms) may take from it, as a factor to undo."""
    return 1 / (1 - D) ** k


# ---------------------------------------------------------------------------
# The places
# ---------------------------------------------------------------------------
# Each returns the least values of the place's constants, in the order the
# code writes them: ("at least", value) for a bound's constant, ("exactly",
# value) for a number of the expression's shape.


def scaled_product():
    """x + k (2^Exp2 h) into a slot (soft_ext/estimated.hpp).

    The estimate is x + p exactly (two-sum), p = k c in double, c = 2^Exp2 h
    exact: p is off by D |p| at most (UNDER where p is subnormal). The chain
    rounds k c to 64 bits (u |k c|) and x + c' to 64 bits (u (|x| + |c'|)),
    with |k c| <= |p| (1 + D). The bound |p| A + |x| B + C is three roundings
    deep on each term, and each product may underflow (UNDER each)."""
    kc = 1 + D  # |k c| per |p|
    on_p = D + U * kc + U * kc * (1 + U)
    on_x = U
    absolute = UNDER + 2 * UNDER
    return [
        ("at least", on_p * lowered(3)),
        ("at least", on_x * lowered(3)),
        ("at least", absolute * lowered(1)),
    ]


def weighted_sum():
    """x + (k1 + 2 k2 + 2 k3 + k4) h/6 into a slot (soft_ext/estimated.hpp).

    With W the weighted sum, K = |k1| + 2 |k2| + 2 |k3| + |k4| and t = h / 6:
    the estimate's sum in double is off by gamma(3) K, h / 6 in double by
    D |t| (a normal double: |h| >= 2^-1000), their product by D of it (or
    UNDER). The chain: h / 6 to 64 bits (u |t|), its sum gamma_u(3) K, the
    product u of it, the last sum u (|x| + |c|). The bound weight |sixth| A +
    |x| B + C: the weight (two sums deep), |sixth| (one rounding), their
    product, times A, and two sums: seven roundings on the first term, three
    on the second; three products that may underflow, and the estimate's."""
    g3, g3u = gamma(3, D), gamma(3, U)
    s = 1 + g3  # |S| per K
    estimate = D * s * (1 + D) + s * D + g3
    c = (1 + g3u) * (1 + U)  # |W64 s6| per K |t|
    chain_part = U * c + (1 + g3u) * U + g3u
    last_sum = U * c * (1 + U)
    on_k = estimate + chain_part + last_sum
    return [
        ("at least", on_k * lowered(7)),
        ("at least", U * lowered(3)),
        ("at least", 4 * UNDER * lowered(1)),
    ]


# Roundings of the chain of ax in fvect (dynamics/fvect.cpp), term by term:
# a = 2 vy + x, t1 = (x + mu) mustar / r1^3, t2 = (x - mustar) mu / r2^3.
AX_TERMS = {
    # the term's own roundings, and the sums it then goes through (a - t1,
    # then the last difference to 64 bits; the rounding to double is the one
    # settled)
    "a": (["2 vy + x"], ["a - t1", "a - t1 - t2"]),
    "t1": (["x + mu", "the product", "r1^2", "r1^3", "the quotient"], ["a - t1", "a - t1 - t2"]),
    "t2": (["x - mustar", "the product", "r2^2", "r2^3", "the quotient"], ["a - t1 - t2"]),
}
# ay = -2 vx + y - y mustar / r1^3 - y mu / r2^3: one rounding fewer in t1, t2.
AY_TERMS = {
    "a": (["-2 vx + y"], ["a - t1", "a - t1 - t2"]),
    "t1": (["the product", "r1^2", "r1^3", "the quotient"], ["a - t1", "a - t1 - t2"]),
    "t2": (["the product", "r2^2", "r2^3", "the quotient"], ["a - t1 - t2"]),
}


def estimate_error():
    """The accelerations' estimate, of the sum of its terms' magnitudes, from
    two_double.hpp's stated bounds: cube 2^-103, over 2^-100 (and its
    divisor's own error), times of two two_doubles 2^-102, difference 2^-100."""
    cube = F(1, 2**103)
    pull = F(1, 2**100) + cube * (1 + F(1, 2**90))  # over(mustar, cube(r))
    term = pull + F(1, 2**102) + pull * F(1, 2**102)  # times(pull, x + mu)
    return term * (1 + F(1, 2**90)) + F(1, 2**100)


def accelerations():
    """The bound of ax and ay (dynamics/fvect.cpp): C (3 |a| + 7 |t1| + 6 |t2|)
    of the terms' estimates' high parts.

    A term through n roundings and then sums moves the chain by at most
    chain(n) of it; a high part may fall short of the term by 2^-52 of it
    (|lo| <= half an ulp of hi, and the estimate's own error); the estimate's
    error (estimate_error) is added per term. The bound's arithmetic: the
    integer product, two sums and the product by C: four roundings."""
    counts = {}
    for terms in (AX_TERMS, AY_TERMS):
        for name, (own, sums) in terms.items():
            counts[name] = max(counts.get(name, 0), len(own) + len(sums))
    hi_short = 1 + F(1, 2**52)
    need = {
        name: (chain(n) + estimate_error()) * hi_short * lowered(4) for name, n in counts.items()
    }
    # The constants: C, then the three coefficients; C times each must cover
    # its term, so each coefficient is checked as C * coefficient.
    return [("factor", None)] + [("times factor", need[n]) for n in ("a", "t1", "t2")]


def square_below():
    """The square of a distance in double, lowered (selvorin/searches.cpp): it
    must not exceed the searches' own square of (a + b)^2 + (c + d)^2, for a
    sum in double at least the threshold S: S, 1 - L, and 0 below S."""
    return [("threshold", None), ("exactly", F(1)), ("lowering", None), ("exactly", F(0))]


def power_below(v):
    """The largest power of two at most v > 0."""
    e = v.numerator.bit_length() - v.denominator.bit_length()
    while F(2) ** e > v:
        e -= 1
    while F(2) ** (e + 1) <= v:
        e += 1
    return e


def square_lowering(threshold):
    """The least L of square_below for the threshold S.

    The searches: each difference to 64 bits and then to double ((1 + u) (1 +
    D) - 1 of it, twice in its square), each square to 64 bits (u), their
    sum to 64 bits (u) and to double (D). In double: each difference (D,
    twice in its square), each square (D) and the sum (D): (1 + D)^4; the
    product by 1 - L one more. Where squares underflow in double (UNDER each,
    two of them), a sum of at least S makes it 2 UNDER / S of the value; a
    difference rounded to a subnormal double moves its square by 2 |f| UNDER,
    below 2 UNDER / sqrt(S) of the value."""
    difference = (1 + U) * (1 + D) - 1
    searches_low = (1 - difference) ** 2 * (1 - U) ** 2 * (1 - D)
    double_high = (1 + D) ** 5
    lowering = 1 - searches_low / double_high
    root_below = F(2) ** -((1 - power_below(threshold)) // 2)  # at most sqrt(S)
    return lowering + 2 * UNDER / threshold + 2 * UNDER / root_below


PLACES = {
    "scaled product": ("src/numeric/soft_ext/estimated.hpp", scaled_product),
    "weighted sum": ("src/numeric/soft_ext/estimated.hpp", weighted_sum),
    "accelerations": ("src/dynamics/fvect.cpp", accelerations),
    "square below": ("src/selvorin/searches.cpp", square_below),
}


# ---------------------------------------------------------------------------
# Reading the code
# ---------------------------------------------------------------------------

MARK = re.compile(r'//.*tools/bounds\.py, "([^"]+)"')
NUMBER = re.compile(
    r"(?<![\w.])(0[xX][0-9a-fA-F]*\.?[0-9a-fA-F]*[pP][+-]?\d+|\d+\.\d*(?:[eE][+-]?\d+)?|\d+)(?![\w.])"
)
SOURCES = ("src",)


def value(text):
    if text.lower().startswith("0x"):
        return F(float.fromhex(text))  # a double's value, exactly
    return F(text)


def marked_places(root):
    """{name: [(path, line number, [constants])]} of every mark in the code."""
    found = {}
    for top in SOURCES:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".hpp", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    lines = f.read().split("\n")
                for k, line in enumerate(lines):
                    m = MARK.search(line)
                    if not m:
                        continue
                    statement = ""
                    for rest in lines[k + 1:]:
                        statement += " " + rest.split("//")[0]
                        if ";" in rest:
                            break
                    statement = statement.split(";")[0]
                    numbers = [value(t) for t in NUMBER.findall(statement)]
                    found.setdefault(m.group(1), []).append(
                        (os.path.relpath(path, root), k + 1, numbers))
    return found


def binary(v):
    """v as a power of two times a factor in [1, 2), for reading."""
    if v == 0:
        return "0"
    e = 0
    while v / F(2) ** e >= 2:
        e += 1
    while v / F(2) ** e < 1:
        e -= 1
    return "%.12f 2^%d" % (float(v / F(2) ** e), e)


def margin(got, need):
    return "%.6g times" % float(got / need)


def check_place(name, numbers):
    """[(line of the report, ok)] of one place's constants."""
    rows = []
    wanted = PLACES[name][1]()
    if len(numbers) != len(wanted):
        return [("%d constants in the code, %d in the script's list" % (len(numbers), len(wanted)),
                 False)]
    factor = None
    for (kind, need), got in zip(wanted, numbers):
        if kind == "factor":
            factor = got
            rows.append(("factor %s" % binary(got), True))
            continue
        if kind == "times factor":
            ok = factor * got >= need
            rows.append(("%s x %s = %s, derived at least %s (%s)" % (
                got, binary(factor), binary(factor * got), binary(need), margin(factor * got, need)),
                ok))
            continue
        if kind == "threshold":
            threshold = got
            rows.append(("threshold %s" % binary(got), True))
            continue
        if kind == "lowering":
            least = square_lowering(threshold)
            rows.append(("%s, derived at least %s (%s)" % (binary(got), binary(least),
                                                            margin(got, least)), got >= least))
            continue
        if kind == "exactly":
            rows.append(("%s, the expression's own %s" % (got, need), got == need))
            continue
        rows.append(("%s, derived at least %s (%s)" % (binary(got), binary(need), margin(got, need)),
                     got >= need))
    return rows


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    root = rest[0] if rest else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = marked_places(root)
    failures = 0
    for name in sorted(set(found) | set(PLACES)):
        if name not in PLACES:
            for path, line, _ in found[name]:
                print("%s:%d: \"%s\" is marked in the code but not in tools/bounds.py" % (
                    path, line, name))
            failures += 1
            continue
        want_path = PLACES[name][0]
        places = found.get(name, [])
        if [p for p, _, _ in places] != [want_path]:
            print("\"%s\": tools/bounds.py names it in %s, the code marks it in %s" % (
                name, want_path, ", ".join("%s:%d" % (p, l) for p, l, _ in places) or "no file"))
            failures += 1
            continue
        path, line, numbers = places[0]
        print("%s:%d: \"%s\"" % (path, line, name))
        for text, ok in check_place(name, numbers):
            print("  %s  %s" % ("ok  " if ok else "FAIL", text))
            failures += 0 if ok else 1
    if failures:
        print("%d place(s) or constant(s) do not hold" % failures)
    return 1 if check and failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
