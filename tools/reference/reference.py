#!/usr/bin/env python3
"""Reference computation of the Selvorin run and its report, in exact arithmetic.

Every value is an exact Fraction.  Every extended-precision operation rounds
its exact result to a 64-bit significand (nearest, ties to even); a value is
rounded to double (53 bits) only where the program stores it in a double or
passes it as a double argument.  Standard library only.

Usage: python3 tools/reference/reference.py OUTDIR
Writes OUTDIR/selvorin.txt, trajectory.csv, searches.txt and fvect.csv.

       python3 tools/reference/reference.py [--start X,Y,VX,VY] [--mu MU] [--step H]
           [--steps N] [--every K] [--return-after M] OUTDIR
The run from another start (t = 0), mass fraction, step, length, trace interval
or return search, as far as it goes: writes OUTDIR/stream.txt, the trace rows
and the summary the run puts into the report until it ends or an arithmetic
fault ends it (after the built-in run's header), OUTDIR/trajectory.csv, the
state of every K-th step, and OUTDIR/fault.txt, "STEP NAME" of the fault (empty
without one).

The built-in numbers are read from src/selvorin/constants.hpp (run_constants.py).
"""

import math
import os
import sys
import time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_constants import CONSTANTS  # noqa: E402

EXT = 64   # significand bits of the extended format
DBL = 53   # significand bits of a double


# ---------------------------------------------------------------------------
# Rounding
# ---------------------------------------------------------------------------

class Fault(ArithmeticError):
    """An arithmetic fault that ends the program; name as its message gives it."""

    def __init__(self, name):
        super().__init__(name)
        self.name = name


def _to_fraction(sign, m, k):
    # sign * m * 2**k as an exact Fraction
    if k >= 0:
        return Fraction(sign * (m << k))
    return Fraction(sign * m, 1 << -k)


def round_bits_mk(q, p):
    """Round rational q to p significand bits, ties to even.

    Returns (sign, m, k) with q ~ sign * m * 2**k and 2**(p-1) <= m < 2**p,
    or (0, 0, 0) for q == 0.
    """
    n, d = q.numerator, q.denominator
    if n == 0:
        return 0, 0, 0
    sign = -1 if n < 0 else 1
    n = -n if n < 0 else n
    # 2**(bn-bd-1) < n/d < 2**(bn-bd+1), so with this k: 2**(p-1) < n/(d 2**k) < 2**(p+1)
    k = n.bit_length() - d.bit_length() - p
    if k >= 0:
        num, den = n, d << k
    else:
        num, den = n << -k, d
    m, r = divmod(num, den)
    if m.bit_length() > p:
        # one bit too many: halve the scale (remainder picks up the dropped bit)
        r += (m & 1) * den
        m >>= 1
        den <<= 1
        k += 1
    # nearest, ties to even: compare remainder with half a unit
    twice_r = 2 * r
    if twice_r > den or (twice_r == den and (m & 1)):
        m += 1
        if m == 1 << p:
            # carried into a new bit: 2**p is exactly 2**(p-1) * 2
            m >>= 1
            k += 1
    return sign, m, k


def round_bits(q, p):
    """q rounded to the nearest number with a p-bit significand, ties to even."""
    sign, m, k = round_bits_mk(q, p)
    if sign == 0:
        return Fraction(0)
    return _to_fraction(sign, m, k)


def r64(q):
    # one extended-precision operation result; must stay finite
    sign, m, k = round_bits_mk(q, EXT)
    if sign == 0:
        return Fraction(0)
    if k + EXT - 1 > 16383:
        raise Fault("Overflow")
    return _to_fraction(sign, m, k)


def div(a, b):
    # a / b in extended, a and b extended
    if b == 0:
        raise Fault("Stack fault" if a == 0 else "Divide by 0")
    return r64(a / b)


def r53(q):
    # store to a double; must stay finite and normal
    sign, m, k = round_bits_mk(q, DBL)
    if sign == 0:
        return Fraction(0)
    e = k + DBL - 1            # exponent of the leading bit
    if e > 1023:
        raise Fault("Overflow")
    if e < -1022:
        raise ArithmeticError("value below double's normal range: %r" % (q,))
    return _to_fraction(sign, m, k)


def sqrt64(q):
    """Correctly rounded 64-bit square root of a non-negative double q."""
    if q < 0:
        raise Fault("Stack fault")
    if q == 0:
        return Fraction(0)
    n, d = q.numerator, q.denominator
    if d & (d - 1):
        raise ValueError("sqrt64 expects a dyadic argument (a double)")
    # q = n/d = (n d) / d^2, so sqrt(q) = sqrt(n d 4^s) / (d 2^s); pick s so
    # that the integer root has at least EXT + 2 bits
    nd = n * d
    s = max(0, (2 * (EXT + 2) - nd.bit_length()) // 2 + 1)
    big = nd << (2 * s)
    root = math.isqrt(big)
    exact = root * root == big                  # sqrt(big) in [root, root + 1)
    shift = root.bit_length() - EXT
    assert shift >= 2
    m = root >> shift
    rest = root & ((1 << shift) - 1)
    half = 1 << (shift - 1)
    # nearest, ties to even; a nonzero remainder lifts an apparent tie above half
    if rest > half or (rest == half and (not exact or (m & 1))):
        m += 1
    # d 2^s is a power of two, so this division only scales: no further rounding
    return Fraction(m << shift, d << s)


def sqrt_arg_double(q):
    # the library sqrt takes a double and hands back the extended root
    assert r53(q) == q, "sqrt argument must be a double"
    return sqrt64(q)


# ---------------------------------------------------------------------------
# Constants of the program (all doubles)
# ---------------------------------------------------------------------------

def D(x):
    # exact value of a Python float (a double)
    return Fraction(x)


MU = D(CONSTANTS["earth_moon_mu"])      # Moon's mass fraction, 1/82.45 as a double
MUSTAR = r53(r64(D(1.0) - MU))           # Earth's mass fraction, 1 - mu stored as a double
TWO = D(2.0)
MTWO = D(-2.0)
ONE = D(1.0)
H = D(CONSTANTS["step_size"])            # step size
HALF = D(0.5)
SIX = D(6.0)
X0 = (D(0.0),) + tuple(D(float(CONSTANTS[k])) for k in ("start_x", "start_y", "start_vx",
                                                         "start_vy"))  # t, x, y, vx, vy
STEPS = CONSTANTS["steps"]
EVERY = CONSTANTS["trace_interval"]      # a trace row every EVERY steps
RETURN_AFTER = CONSTANTS["return_after"]
TIME_UNIT_DAYS = D(CONSTANTS["days_per_time_unit"])
MILES = D(float(CONSTANTS["miles_per_distance_unit"]))
EARTH_R = D(float(CONSTANTS["earth_radius_miles"]))


def configure(mu=None, h=None, steps=None, every=None, return_after=None):
    """Another run's numbers in place of the built-in ones."""
    global MU, MUSTAR, H, STEPS, EVERY, RETURN_AFTER
    if mu is not None:
        MU = D(mu)
        MUSTAR = r53(r64(D(1.0) - MU))
    if h is not None:
        H = D(h)
    STEPS = steps if steps is not None else STEPS
    EVERY = every if every is not None else EVERY
    RETURN_AFTER = return_after if return_after is not None else RETURN_AFTER


# ---------------------------------------------------------------------------
# Dynamics
# ---------------------------------------------------------------------------

def sqr(v):
    # v*v in extended, v a double
    return r64(v * v)


def cube(v):
    # (v*v)*v in extended, v a double
    return r64(r64(v * v) * v)


def dist(dx_ext, dy_ext):
    # sqrt(sqr(dx) + sqr(dy)): both differences stored as double arguments,
    # squares added in extended, the sum passed to sqrt as a double, root stored as a double
    a = r53(dx_ext)
    b = r53(dy_ext)
    s = r53(r64(sqr(a) + sqr(b)))
    return r53(sqrt_arg_double(s))


def fvect(X):
    """Derivative of state X = [_, t, x, y, vx, vy]; returns [None, F1..F5]."""
    x, y, vx, vy = X[2], X[3], X[4], X[5]
    r1 = dist(r64(x + MU), y)               # distance to the Earth at (-mu, 0)
    r2 = dist(r64(x - MUSTAR), y)           # distance to the Moon at (mustar, 0)
    F = [None] * 6
    F[1] = ONE
    F[2] = vx
    F[3] = vy
    # F4 = 2 vy + x - (x+mu) mustar / r1^3 - (x-mustar) mu / r2^3
    a = r64(r64(vy * TWO) + x)
    a = r64(a - div(r64(r64(x + MU) * MUSTAR), cube(r1)))
    a = r64(a - div(r64(r64(x - MUSTAR) * MU), cube(r2)))
    F[4] = r53(a)
    # F5 = -2 vx + y - y mustar / r1^3 - y mu / r2^3
    a = r64(r64(vx * MTWO) + y)
    a = r64(a - div(r64(y * MUSTAR), cube(r1)))
    a = r64(a - div(r64(y * MU), cube(r2)))
    F[5] = r53(a)
    return F


def rk_step(X, h, n=5):
    """One classical RK4 step of slots 1..n of X, in place."""
    hh = r64(HALF * h)                      # 0.5*h in extended
    h6 = div(h, SIX)                        # h/6 in extended
    f1 = fvect(X)
    y = [None] * 6
    for i in range(1, n + 1):
        y[i] = r53(r64(r64(f1[i] * hh) + X[i]))         # X + f1 h/2
    f2 = fvect(y)
    for i in range(1, n + 1):
        y[i] = r53(r64(r64(f2[i] * hh) + X[i]))         # X + f2 h/2
    f3 = fvect(y)
    for i in range(1, n + 1):
        y[i] = r53(r64(r64(f3[i] * h) + X[i]))          # X + f3 h
    f4 = fvect(y)
    for i in range(1, n + 1):
        # X + ((((f1 + 2 f2) + 2 f3) + f4) * (h/6))
        s = r64(f1[i] + r64(f2[i] * TWO))
        s = r64(s + r64(f3[i] * TWO))
        s = r64(s + f4[i])
        X[i] = r53(r64(r64(s * h6) + X[i]))


# ---------------------------------------------------------------------------
# Number formatting: "%W.Pf" from the exact value of a double
# ---------------------------------------------------------------------------

MAX_SIG = 18    # significant digits produced at most


def _floor_log10(q):
    # the L with 10**L <= q < 10**(L+1), q > 0 rational
    L = len(str(q.numerator)) - len(str(q.denominator))
    while Fraction(10) ** L > q:
        L -= 1
    while Fraction(10) ** (L + 1) <= q:
        L += 1
    return L


def fmt_f(q, width=15, prec=5):
    """Fixed notation with prec decimals, right-aligned in width characters."""
    q = Fraction(q)
    neg = q < 0
    a = -q if neg else q
    if a == 0:
        scaled = 0
    else:
        L = _floor_log10(a)
        # round at the coarser of the last decimal and the 18th significant digit
        pos = max(-prec, L - (MAX_SIG - 1))
        unit = Fraction(10) ** pos
        n, r = divmod(a, unit)                  # a = n*unit + r, 0 <= r < unit
        n = int(n)
        if 2 * r > unit or (2 * r == unit and (n & 1)):
            n += 1
        scaled = n * 10 ** (pos + prec)         # rounded |q| times 10**prec
    digits = str(scaled).rjust(prec + 1, "0")
    body = digits[:-prec] + "." + digits[-prec:] if prec > 0 else digits
    if neg and scaled != 0:
        body = "-" + body
    return body.rjust(width)


def fmt_f_checked(q):
    # below 10**12 the 18-digit limit never bites, so the C-style %f of Python
    # (correctly rounded from the exact double) must agree
    got = fmt_f(q)
    if abs(q) < 10 ** 12:
        # (Python keeps the sign of a negative value that rounds to zero; the report does not)
        want = ("%15.5f" % float(q)).replace("-0.00000", " 0.00000")
        assert got == want, (q, got, want)
    return got


def fmt_d(v, width=5):
    # "%5d"
    return str(v).rjust(width)


# ---------------------------------------------------------------------------
# Self-checks
# ---------------------------------------------------------------------------

def self_checks():
    # formatter examples
    cases = [
        (D(0.015625), "0.01562"),
        (D(0.046875), "0.04688"),
        (D(-0.000004), "0.00000"),
        (D(99999.999999), "100000.00000"),
        (Fraction(2) ** 70, "1180591620717411300000.00000"),
        (D(12345678901234.56640625), "12345678901234.56640"),
        (D(-98765432109876.546875), "-98765432109876.54690"),
        (D(1e18), "1000000000000000000.00000"),
        (D(-0.0), "0.00000"),
        (D(0.0), "0.00000"),
        (D(-1.5), "-1.50000"),
    ]
    for v, want in cases:
        got = fmt_f(v)
        assert got == want.rjust(15), (v, got, want)
    # small values agree with the C library's correctly rounded %f
    for x in (1.2, -1.04935751, 0.123455, 0.000005, 1.000015, -0.000015, 4.35 * 0.0435, 8.0 / 3):
        assert fmt_f(D(x)) == "%15.5f" % x, x

    # round_bits against float() (correctly rounded) for 53 bits
    import random
    rnd = random.Random(12345)
    for _ in range(2000):
        q = Fraction(rnd.randint(-10 ** 30, 10 ** 30), rnd.randint(1, 10 ** 25))
        if q == 0:
            continue
        assert round_bits(q, 53) == Fraction(float(q)), q
    # small significands against a brute-force search over the candidates
    for _ in range(3000):
        pbits = rnd.randint(1, 8)
        q = Fraction(rnd.randint(-5000, 5000), rnd.randint(1, 300))
        if q == 0:
            continue
        got = round_bits(q, pbits)
        k = abs(q).numerator.bit_length() - abs(q).denominator.bit_length() - pbits
        cands = []
        for kk in (k - 1, k, k + 1, k + 2):
            for mm in range(1 << (pbits - 1), 1 << pbits):
                c = _to_fraction(1 if q > 0 else -1, mm, kk)
                cands.append((abs(c - q), mm & 1, c))
        best = min(cands)
        assert got == best[2], (q, pbits, got, best)
    # exact ties go to even
    assert round_bits(Fraction(2 ** 64 + 1), 64) == 2 ** 64
    assert round_bits(Fraction(2 ** 64 + 3), 64) == 2 ** 64 + 4
    assert round_bits(Fraction(2 ** 65 - 1), 64) == 2 ** 65
    assert round_bits(Fraction(-(2 ** 53 + 1)), 53) == -(2 ** 53)
    assert round_bits(Fraction(1, 3), 2) == Fraction(1, 4) + Fraction(1, 8)

    # 64-bit square root against a brute-force check: the result lies strictly
    # between the midpoints to its two 64-bit neighbours
    def neighbours(s):
        sign, m, k = round_bits_mk(s, EXT)
        assert sign == 1
        up = _to_fraction(1, m + 1, k)
        if m == 1 << (EXT - 1):
            down = _to_fraction(1, 2 * m - 1, k - 1)
        else:
            down = _to_fraction(1, m - 1, k)
        return down, up

    samples = [D(2.0), D(0.5), D(3.0), D(1.0), D(4.0), D(1.2), D(1.2 + float(MU)),
               D(0.18787143723468769), D(1e-300), D(1.7976931348623157e308), D(5e-324 * 2 ** 60)]
    for _ in range(300):
        samples.append(D(rnd.uniform(1e-6, 10.0)))
    for q in samples:
        s = sqrt64(q)
        assert round_bits(s, EXT) == s
        lo, hi = neighbours(s)
        assert ((lo + s) / 2) ** 2 < q < ((s + hi) / 2) ** 2, q
    # exact squares come out exact
    assert sqrt64(D(2.25)) == Fraction(3, 2)
    assert sqrt64(D(4.0)) == 2


# ---------------------------------------------------------------------------
# The run and the report
# ---------------------------------------------------------------------------

def jacobi(X):
    # C = x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - (vx^2 + vy^2), in floats (sanity only)
    x, y, vx, vy = float(X[2]), float(X[3]), float(X[4]), float(X[5])
    mu, ms = float(MU), float(MUSTAR)
    r1 = math.hypot(x + mu, y)
    r2 = math.hypot(x - ms, y)
    return x * x + y * y + 2 * ms / r1 + 2 * mu / r2 - (vx * vx + vy * vy)


def run(start=X0, with_drift=True):
    """The run from start; fault is None, or (step, name) of the fault that ended it."""
    X = [None] + list(start)
    minmag = None                               # the least distances are points of the run
    closmag = None
    mintime = None
    minclos = None
    trace = []                                  # (i, t, x, y, vx, vy) every EVERY-th step
    x0, y0 = start[1], start[2]                 # the point of the return search (t, x, y, ...)
    c0 = jacobi(X) if with_drift else 0.0
    drift = 0.0
    fault = None
    for i in range(1, STEPS + 1):
        try:
            rk_step(X, H)
            x, y = X[2], X[3]
            currentmag = dist(r64(x + MU), y)       # distance to the Earth's centre
            if minmag is None or currentmag < minmag:
                minmag = currentmag
                mintime = i
            if i > RETURN_AFTER:
                currentclos = dist(r64(x - x0), r64(y - y0))   # distance to the start
                if closmag is None or currentclos < closmag:
                    closmag = currentclos
                    minclos = i
        except Fault as f:
            fault = (i, f.name)
            break
        if with_drift:
            drift = max(drift, abs(jacobi(X) - c0))
        if i % EVERY == 0:
            trace.append((i,) + tuple(X[1:6]))
    return X, trace, mintime, minmag, minclos, closmag, drift, fault


def summary_values(mintime, minmag, minclos, closmag):
    # each conversion in extended from the stored double/integer, rounded to double once
    t1 = r64(Fraction(mintime) * H)             # the time of a step, s x h
    t2 = r64(Fraction(minclos) * H)
    m238 = r64(minmag * MILES)
    return {
        "mintime_norm": r53(t1),
        "mintime_days": r53(r64(t1 * TIME_UNIT_DAYS)),
        "minmag": minmag,
        "minmag_miles": r53(m238),
        "minmag_surface": r53(r64(m238 - EARTH_R)),
        "minclos_norm": r53(t2),
        "minclos_days": r53(r64(t2 * TIME_UNIT_DAYS)),
        "closmag": closmag,
        "closmag_miles": r53(r64(closmag * MILES)),
    }


def report_trace_text(trace):
    """The report's header and trace rows, with '\n' for each line end."""
    out = []
    out.append(" **** Selvorin ****\n\n")
    out.append("step value = 0.001 time units\n")
    out.append("values printed out every ten 0.001 time units =\n")
    out.append("      4.35 * 10 * 0.001 days = .0435 days = 62.64 minutes\n\n")
    out.append(" i              x              y\n")
    for row in trace:
        i, x, y = row[0], row[2], row[3]
        out.append("%s   %s   %s\n" % (fmt_d(i), fmt_f_checked(x), fmt_f_checked(y)))
    return "".join(out)


def report_text(trace, sv):
    """The report, with '\n' for each line end (converted to CR LF on writing)."""
    out = [report_trace_text(trace)]
    out.append("Closest approach to Earth (perigee):\n")
    out.append("=" * 27 + "\n")
    out.append("normalized time (1 time unit = 4.35 days) : %s\n" % fmt_f_checked(sv["mintime_norm"]))
    out.append("real time : %s days\n" % fmt_f_checked(sv["mintime_days"]))
    out.append("Distance to center of Earth at perigee:\n")
    out.append("-" * 39 + "\n")
    out.append("normalized distance (1 distance unit = 238,000 miles) : %s\n" % fmt_f_checked(sv["minmag"]))
    out.append("real distance : %s miles\n" % fmt_f_checked(sv["minmag_miles"]))
    out.append("Distance to surface of Earth (R=4000 miles) at perigee:\n")
    out.append("-" * 55 + "\n")
    out.append("real distance : %s miles\n" % fmt_f_checked(sv["minmag_surface"]))
    out.append("\n\n\n")
    out.append("Closest approach to original position:\n")
    out.append("=" * 38 + "\n")
    out.append("normalized time (1 time unit = 4.35 days) : %s\n" % fmt_f_checked(sv["minclos_norm"]))
    out.append("real time : %s days\n" % fmt_f_checked(sv["minclos_days"]))
    out.append("Distance to original position at this time:\n")
    out.append("-" * 43 + "\n")
    out.append("normalized distance (1 distance unit = 238,000 miles) : %s\n" % fmt_f_checked(sv["closmag"]))
    out.append("real distance : %s miles\n" % fmt_f_checked(sv["closmag_miles"]))   # the last line, nothing after it
    return "".join(out)


def hx(q):
    # a double's exact value as float.hex()
    f = float(q)
    assert Fraction(f) == q
    return f.hex()


FVECT_STATES = [
    (1.2, 0.0, 0.0, -1.04935751),      # the built-in initial state
    (-0.5, 0.0, 0.0, 0.0),             # x axis, beyond the Earth
    (0.5, 0.0, 0.0, 0.0),              # x axis, between the bodies
    (0.9, 0.0, 0.0, 0.0),              # x axis, between, near the Moon
    (1.5, 0.0, 0.0, 0.0),              # x axis, beyond the Moon
    (0.3, 0.4, 0.1, -0.2),
    (-1.1, -0.25, 0.7, 0.05),
    (0.95, 0.02, -0.3, 0.8),
]


def crlf(text):
    return text.replace("\n", "\r\n").encode("ascii")


def write_trajectory(outdir, trace):
    with open(os.path.join(outdir, "trajectory.csv"), "w", newline="\n") as f:
        f.write("i,t,x,y,vx,vy\n")
        for row in trace:
            f.write("%d,%s\n" % (row[0], ",".join(hx(v) for v in row[1:])))


def main_from(start, outdir):
    """The run from start (t = 0) as far as it goes: stream.txt and fault.txt."""
    X, trace, mintime, minmag, minclos, closmag, _, fault = run(start, with_drift=False)
    text = report_trace_text(trace)
    if fault is None:
        # a search that never improves keeps step 0, as the program's does
        sv = summary_values(mintime or 0, minmag, minclos or 0, closmag)
        text = report_text(trace, sv)
    with open(os.path.join(outdir, "stream.txt"), "wb") as f:
        f.write(crlf(text))
    write_trajectory(outdir, trace)
    with open(os.path.join(outdir, "fault.txt"), "w", newline="\n") as f:
        if fault is not None:
            f.write("%d %s\n" % fault)
    print("fault: %s" % (fault,))
    return 0


def main(argv):
    start = None
    numbers = {}
    options = {"--mu": ("mu", float), "--step": ("h", float), "--steps": ("steps", int),
               "--every": ("every", int), "--return-after": ("return_after", int)}
    args = argv[1:]
    while len(args) >= 2 and args[0].startswith("--"):
        if args[0] == "--start":
            start = [D(0.0)] + [D(float(v)) for v in args[1].split(",")]
        elif (args[0], args[1]) in (("--system", "earth-moon"), ("--on-impact", "continue")):
            pass  # the report's miles and days, as here; stepping through the bodies
        elif args[0] in options:
            name, kind = options[args[0]]
            numbers[name] = kind(args[1])
        else:
            break
        args = args[2:]
    if len(args) != 1 or (start is not None and len(start) != 5):
        print("usage: python3 reference.py [--start X,Y,VX,VY] [--system earth-moon] [--on-impact continue] [--mu MU] [--step H] [--steps N] "
              "[--every K] [--return-after M] OUTDIR", file=sys.stderr)
        return 2
    outdir = args[0]
    os.makedirs(outdir, exist_ok=True)

    self_checks()
    print("self-checks passed")
    if start is not None or numbers:
        configure(**numbers)
        return main_from(start or list(X0), outdir)

    # fvect at a handful of states
    with open(os.path.join(outdir, "fvect.csv"), "w", newline="\n") as f:
        f.write("x,y,vx,vy,F1,F2,F3,F4,F5\n")
        for st in FVECT_STATES:
            X = [None, D(0.0)] + [D(v) for v in st]
            F = fvect(X)
            f.write(",".join([hx(v) for v in X[2:6]] + [hx(v) for v in F[1:6]]) + "\n")

    t0 = time.time()
    X, trace, mintime, minmag, minclos, closmag, drift, fault = run()
    elapsed = time.time() - t0
    assert fault is None, fault

    write_trajectory(outdir, trace)

    with open(os.path.join(outdir, "searches.txt"), "w", newline="\n") as f:
        f.write("mintime %d\n" % mintime)
        f.write("minmag %s\n" % hx(minmag))
        f.write("minclos %d\n" % minclos)
        f.write("closmag %s\n" % hx(closmag))

    sv = summary_values(mintime, minmag, minclos, closmag)
    text = report_text(trace, sv)
    with open(os.path.join(outdir, "selvorin.txt"), "wb") as f:
        f.write(crlf(text))

    print("run: %.1f s" % elapsed)
    print("final state:")
    for name, v in zip(("t", "x", "y", "vx", "vy"), X[1:6]):
        print("  %-2s = %-24s (%r)" % (name, hx(v), float(v)))
    print("mintime = %d, minmag = %s (%r)" % (mintime, hx(minmag), float(minmag)))
    print("minclos = %d, closmag = %s (%r)" % (minclos, hx(closmag), float(closmag)))
    print("max Jacobi drift = %.6e" % drift)
    print("summary:")
    for line in text[text.index("Closest approach to Earth"):].split("\n"):
        print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
