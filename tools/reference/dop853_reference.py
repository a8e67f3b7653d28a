#!/usr/bin/env python3
"""Reference computation of the DOP853 stepper and its step size control, in
exact rational arithmetic, as the run computes them: every extended-precision
operation rounded to a 64-bit significand, every stored value to double
(reference.py's rounding and equations of motion; the coefficients read from
src/dynamics/dop853_tableau.hpp). An independent check of
src/dynamics/dop853.hpp and adaptive.hpp, written from the method's formulas.

Usage: python3 tools/reference/dop853_reference.py OUTFILE
Writes OUTFILE: for each case, the start, one step in full (the stages k1 to
k16, the new state, its error, the dense output's coefficients and its values
at theta = 1/4, 1/2, 3/4) and the first accepted and rejected steps of the
controlled run, each double as the 16 hexadecimal digits of its bits.
"""

import os
import struct
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402
from dop853_tableau import NODES, ROWS  # noqa: E402
from reference import D, div, r53, r64, sqrt64  # noqa: E402


def coefficient(text):
    # the double the compiler makes of the published decimal
    return D(float(text))


ROW = {name: [(j, coefficient(t)) for j, t in terms.items()] for name, terms in ROWS.items()}
NODE = {name: coefficient(t) for name, t in NODES.items()}


def bits(q):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", float(q)))[0]


def store_sum(a, b):
    # a + b of an extended a and a double b, rounded to double
    return r53(r64(a + b))


def product(a, b):
    # two doubles, their product rounded to 64 bits
    return r64(a * b)


def rounded_root(v):
    return r53(sqrt64(v))


def system(x, t):
    """f(x) of the equations of motion, x = [x, y, vx, vy] (reference.fvect)."""
    F = ref.fvect([None, t] + list(x))
    return [F[2], F[3], F[4], F[5]]


class Stepper:
    def __init__(self, n=4):
        self.n = n
        self.k = [None] * 17          # k[1] .. k[16]
        self.fresh = False

    def start(self, x, t):
        self.k[1] = system(x, t)
        self.fresh = True

    def combination(self, row, c):
        # sum_j a_j k_j left to right, each product and each sum rounded to 64 bits
        terms = ROW[row]
        s = product(terms[0][1], self.k[terms[0][0]][c])
        for j, a in terms[1:]:
            s = r64(s + product(a, self.k[j][c]))
        return s

    def stage(self, x, t, h, node, row, i):
        trial = [store_sum(r64(self.combination(row, c) * h), x[c]) for c in range(self.n)]
        trial_time = store_sum(product(node, h), t)
        self.k[i] = system(trial, trial_time)

    def try_step(self, x, t, h, tol):
        if not self.fresh:
            self.k[1] = self.k[13]
            self.fresh = True
        for i in range(2, 13):
            self.stage(x, t, h, NODE["c%d" % i], "a%d" % i, i)
        error5 = Fraction(0)
        error3 = Fraction(0)
        x_new = []
        for c in range(self.n):
            inc = self.combination("b", c)
            x_new.append(store_sum(r64(inc * h), x[c]))
            scale = r64(product(tol, max(abs(x[c]), abs(x_new[c]))) + tol)
            e3 = r64(inc - self.combination("bhh", c))
            e5 = self.combination("er", c)
            q3 = div(e3, scale)
            q5 = div(e5, scale)
            error3 = r64(error3 + r64(q3 * q3))
            error5 = r64(error5 + r64(q5 * q5))
        deno = r53(r64(r64(error3 * D(0.01)) + error5))
        if deno == 0:
            deno = D(1.0)
        root = rounded_root(r53(product(deno, D(float(self.n)))))
        err = r53(div(r64(error5 * abs(h)), root))
        return x_new, err

    def accept(self, x, t, h, x_new, t_new):
        self.k[13] = system(x_new, t_new)
        self.x_old, self.x_new, self.t_old, self.h = list(x), list(x_new), t, h
        self.fresh = False
        self.dense_ready = False

    def prepare_dense(self):
        x, h = self.x_old, self.h
        for i in (14, 15, 16):
            self.stage(x, self.t_old, h, NODE["c%d" % i], "a%d" % i, i)
        self.r = []
        for c in range(self.n):
            dx = r53(r64(self.x_new[c] - x[c]))
            spline = r53(r64(product(h, self.k[1][c]) - dx))
            r4 = r53(r64(r64(dx - product(h, self.k[13][c])) - spline))
            rs = [x[c], dx, spline, r4]
            for m in (4, 5, 6, 7):
                rs.append(r53(r64(self.combination("d%d" % m, c) * h)))
            self.r.append(rs)
        self.dense_ready = True

    def dense(self, theta, c):
        if not self.dense_ready:
            self.prepare_dense()
        r = self.r[c]
        rest = r64(D(1.0) - theta)
        v = r64(r64(r[7] * theta) + r[6])
        v = r64(r64(v * rest) + r[5])
        v = r64(r64(v * theta) + r[4])
        v = r64(r64(v * rest) + r[3])
        v = r64(r64(v * theta) + r[2])
        v = r64(r64(v * rest) + r[1])
        return store_sum(r64(v * theta), r[0])


# The controller's constants
SAFE = D(0.9)
FAC1 = D(0.333)
FAC2 = D(6.0)


def eighth_root(v):
    return rounded_root(rounded_root(rounded_root(v)))


def initial_step(st, x, t, tol, hmax, direction):
    f0 = st.k[1]
    n = st.n
    scale = [r53(r64(product(tol, abs(x[c])) + tol)) for c in range(n)]
    dnf = Fraction(0)
    dny = Fraction(0)
    for c in range(n):
        qf = div(f0[c], scale[c])
        qx = div(x[c], scale[c])
        dnf = r64(dnf + r64(qf * qf))
        dny = r64(dny + r64(qx * qx))
    nf, ny = r53(dnf), r53(dny)
    h = D(1e-6)
    if nf > D(1e-10) and ny > D(1e-10):
        h = r53(r64(sqrt64(r53(div(ny, nf))) * D(0.01)))
    h = min(h, hmax)
    x1 = [store_sum(product(direction * h, f0[c]), x[c]) for c in range(n)]
    t1 = store_sum(product(direction, h), t)
    f1 = system(x1, t1)
    change = Fraction(0)
    for c in range(n):
        q = div(r64(f1[c] - f0[c]), scale[c])
        change = r64(change + r64(q * q))
    der2 = r53(div(sqrt64(r53(change)), h))
    der12 = max(der2, rounded_root(nf))
    if der12 <= D(1e-15):
        h1 = max(D(1e-6), r53(product(h, D(1e-3))))
    else:
        h1 = eighth_root(r53(div(D(0.01), der12)))
    longest = r53(product(h, D(100.0)))
    return direction * min(longest, h1, hmax)


def controlled(x, t0, t_end, tol, count):
    """The first `count` steps tried by the controller from (t0, x): one line
    each, "accept|reject t h err" and the state after it."""
    st = Stepper(len(x))
    direction = D(1.0) if t_end > t0 else D(-1.0)
    hmax = abs(r53(r64(t_end - t0)))
    fac_most = r53(div(D(1.0), FAC1))
    fac_least = r53(div(D(1.0), FAC2))
    st.start(x, t0)
    h = initial_step(st, x, t0, tol, hmax, direction)
    t = t0
    rejected = False
    lines = ["first_step %s" % bits(h)]
    for _ in range(count):
        assert not (r53(product(D(0.1), abs(h))) <= r53(product(abs(t), D(2.0 ** -52))))
        reach = r53(r64(product(h, D(1.01)) + t))
        last = reach > t_end if direction > 0 else reach < t_end
        if last:
            h = r53(r64(t_end - t))
        x_new, err = st.try_step(x, t, h, tol)
        fac11 = eighth_root(err)
        fac = r53(div(fac11, SAFE))
        if err <= 1:
            h_new = r53(div(h, max(fac_least, min(fac_most, fac))))
            t_new = t_end if last else r53(r64(t + h))
            st.accept(x, t, h, x_new, t_new)
            lines.append("accept %s %s %s %s" % (bits(t), bits(h), bits(err),
                                                 " ".join(bits(v) for v in x_new)))
            x, t = x_new, t_new
            if last:
                break
            if abs(h_new) > hmax:
                h_new = direction * hmax
            if rejected:
                h_new = direction * min(abs(h_new), abs(h))
            rejected = False
            h = h_new
        else:
            lines.append("reject %s %s %s" % (bits(t), bits(h), bits(err)))
            h = r53(div(h, min(fac_most, fac)))
            rejected = True
    return lines


def one_step(x, t, h, tol):
    """One step in full, from a given start, step and tolerance."""
    st = Stepper(len(x))
    st.start(x, t)
    x_new, err = st.try_step(x, t, h, tol)
    t_new = r53(r64(t + h))
    st.accept(x, t, h, x_new, t_new)
    lines = []
    for theta in (D(0.25), D(0.5), D(0.75)):
        lines.append("dense %s %s" % (bits(theta),
                                      " ".join(bits(st.dense(theta, c)) for c in range(4))))
    for i in range(1, 17):
        lines.append("k%d %s" % (i, " ".join(bits(v) for v in st.k[i])))
    lines.append("x_new %s" % " ".join(bits(v) for v in x_new))
    lines.append("err %s" % bits(err))
    for c in range(4):
        lines.append("r%d %s" % (c, " ".join(bits(v) for v in st.r[c])))
    return lines


# name, mu, start (x, y, vx, vy), t_end, tolerance, one step's h, steps tried
CASES = [
    ("arenstorf", 0.012277471, (0.994, 0.0, 0.0, -2.00158510637908252240537862224),
     17.0652165601579625588917206249, 1e-12, 0.01, 40),
    ("built_in", 0.01212856276531231, (1.2, 0.0, 0.0, -1.04935751), 10.0, 1e-6, 0.05, 30),
    ("near_the_moon", 0.012277471, (0.99, 0.0, 0.0, 0.5), 1.0, 1e-9, 0.002, 40),
]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = ["# made by: python3 tools/reference/dop853_reference.py testdata/dop853/reference.txt"]
    for name, mu, start, t_end, tol, h, count in CASES:
        ref.configure(mu=mu)
        x = [D(v) for v in start]
        out.append("case %s" % name)
        out.append("mu %s" % bits(D(mu)))
        out.append("start %s" % " ".join(bits(v) for v in x))
        out.append("t_end %s" % bits(D(t_end)))
        out.append("tol %s" % bits(D(tol)))
        out.append("h %s" % bits(D(h)))
        out += one_step(x, D(0.0), D(h), D(tol))
        out += controlled(x, D(0.0), D(t_end), D(tol), count)
        out.append("end")
    with open(argv[1], "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
