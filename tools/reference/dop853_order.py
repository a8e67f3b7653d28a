#!/usr/bin/env python3
"""Checks the DOP853 coefficients of src/dynamics/dop853_tableau.hpp, as
published (their decimal text, read exactly), against the order conditions:

- each c_i is its row's sum of a_ij, to the published digits;
- the weights b make the method of order 8: b . Psi(t) = 1/gamma(t) for each
  of the 200 rooted trees t of up to 8 nodes (Butcher's conditions);
- the third-order weights bhh satisfy those of up to 3 nodes;
- the fifth-order estimate's er vanishes on those of up to 5 nodes (b - er
  is a fifth-order method);
- the dense output is of order 7: at theta = 1/5, 1/2, 4/5, its weights b(theta)
  satisfy b(theta) . Psi(t) = theta^|t| / gamma(t) for the trees of up to 7
  nodes; at theta = 1 it is the step's end.

Each residual must stay below BOUND = 1e-25: the published numbers carry 28
to 30 digits and leave residuals below 1e-27; a digit wrong at about the
22nd place or before fails (tried on b1, bhh3, d7,16 and a14,13). Exact rational arithmetic, standard library only.

Usage: python3 tools/reference/dop853_order.py     (exit status 0: all hold)
"""

import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dop853_tableau import NODES, ROWS  # noqa: E402

BOUND = Fraction(1, 10 ** 25)
STAGES = 16   # 12 of the step, 13 the derivative at its end, 14 to 16 the dense output's


def row(name):
    return {j: Fraction(text) for j, text in ROWS[name].items()}


def tableau():
    """A (stage -> {j: a_ij}) of the 16 stages; stage 13's row is b (its point
    is the step's end)."""
    A = {1: {}}
    for i in list(range(2, 13)) + [14, 15, 16]:
        A[i] = row("a%d" % i)
    A[13] = row("b")
    return A


def trees(up_to):
    """The rooted trees of 1 to up_to nodes, each as a sorted tuple of its
    subtrees, by order."""
    by_order = {1: {()}}
    for n in range(2, up_to + 1):
        found = set()
        for t in by_order[n - 1]:
            found |= grown(t)
        by_order[n] = found
    return by_order


def grown(t):
    """Every tree made from t by one more leaf."""
    out = {tuple(sorted(t + ((),)))}
    for k, child in enumerate(t):
        for g in grown(child):
            out.add(tuple(sorted(t[:k] + (g,) + t[k + 1:])))
    return out


def gamma(t):
    g = size(t)
    for child in t:
        g *= gamma(child)
    return g


def size(t):
    return 1 + sum(size(child) for child in t)


def psi(t, A, memo):
    """Psi(t)_i over the stages: 1 for a leaf, prod_k (A Psi(t_k))_i."""
    if t in memo:
        return memo[t]
    v = {i: Fraction(1) for i in A}
    for child in t:
        pc = psi(child, A, memo)
        for i in A:
            v[i] *= sum((a * pc[j] for j, a in A[i].items()), Fraction(0))
    memo[t] = v
    return v


def dot(w, v):
    return sum((x * v[j] for j, x in w.items()), Fraction(0))


def dense_weights(theta):
    """b(theta): the dense output x(theta) = x + h sum_i b_i(theta) k_i, from
    its coefficients r1 = x, r2 = dx, r3 = h k1 - dx, r4 = dx - h k13 - r3,
    r5..r8 = h sum d_m k, x(theta) = r1 + th(r2 + th1(r3 + th(r4 + th1(r5 +
    th(r6 + th1(r7 + th r8)))))) with th1 = 1 - theta."""
    b = row("b")
    w2 = dict(b)
    w3 = {j: -x for j, x in b.items()}
    w3[1] = w3.get(1, 0) + 1
    w4 = {j: b.get(j, 0) - w3.get(j, 0) for j in set(b) | set(w3)}
    w4[13] = w4.get(13, 0) - 1
    ws = [w2, w3, w4] + [row("d%d" % m) for m in (4, 5, 6, 7)]
    th, th1 = theta, 1 - theta
    # the factor of each coefficient r2..r8 in x(theta)
    factors = [th, th * th1, th ** 2 * th1, th ** 2 * th1 ** 2, th ** 3 * th1 ** 2,
               th ** 3 * th1 ** 3, th ** 4 * th1 ** 3]
    out = {}
    for f, w in zip(factors, ws):
        for j, x in w.items():
            out[j] = out.get(j, 0) + f * x
    return out


def main():
    A = tableau()
    worst = {}
    failures = []

    def check(what, residual):
        worst[what] = max(worst.get(what, Fraction(0)), abs(residual))
        if abs(residual) >= BOUND:
            failures.append("%s: residual %.3e" % (what, float(residual)))

    for i in range(2, 17):
        if i == 13:
            continue
        c = Fraction(NODES["c%d" % i])
        check("c%d = sum_j a%d,j" % (i, i), c - sum(A[i].values()))

    by_order = trees(8)
    memo = {}
    b, bhh, er = row("b"), row("bhh"), row("er")
    count = 0
    for n in range(1, 9):
        for t in sorted(by_order[n]):
            count += 1
            p = psi(t, A, memo)
            check("order 8 (b)", dot(b, p) - Fraction(1, gamma(t)))
            if n <= 3:
                check("order 3 (bhh)", dot(bhh, p) - Fraction(1, gamma(t)))
            if n <= 5:
                check("order 5 (er)", dot(er, p))
            if n <= 7:
                for theta in (Fraction(1, 5), Fraction(1, 2), Fraction(4, 5)):
                    w = dense_weights(theta)
                    check("dense output, order 7", dot(w, p) - theta ** n / gamma(t))
    end = dense_weights(Fraction(1))
    for j in range(1, STAGES + 1):
        check("dense output at theta = 1", end.get(j, 0) - b.get(j, 0))
    assert count == 200, count

    for what in worst:
        print("%-28s largest residual %.3e" % (what, float(worst[what])))
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures[:20]))
        return 1
    print("all %d trees: the published coefficients hold" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
