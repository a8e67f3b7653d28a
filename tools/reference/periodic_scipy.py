#!/usr/bin/env python3
"""Symmetric periodic orbits corrected independently, with SciPy.

An orbit from (x0, 0) moving at (0, vy0) is periodic where its K-th crossing
of the x-axis is perpendicular. This corrector shares nothing with the
program but the formulas: the equations of motion and the variational
equations in plain numpy doubles, SciPy's own DOP853 (solve_ivp, rtol = atol
= 1e-13) and its event location for the crossings, Newton on vy0 with
d vx / d vy0 = Phi[2][3] - (ax / vy) Phi[1][3], the monodromy by integrating
to the 2K-th crossing and its eigenvalues by numpy.linalg.eigvals.

Usage:
  /usr/bin/python3 tools/reference/periodic_scipy.py > testdata/periodic/independent.csv
  /usr/bin/python3 tools/reference/periodic_scipy.py --time [ROUNDS]
The second form times one half orbit of the L1 orbit with its transition
matrix at rtol = atol = 1e-12 (the benchmark's SciPy side), printing the
seconds of each round on a line.
"""

import sys
import time

import numpy as np
from scipy.integrate import solve_ivp

# (name, mu, x0, guess of vy0, K): systems and crossings the published
# orbits do not cover, and the three published ones as a check of this
# script itself.
CASES = [
    ("built-in", 0.01212856276531231, 1.2, -1.049, 3),
    ("arenstorf", 0.012277471, 0.994, -2.0015, 3),
    ("l1-lyapunov", 0.012150584395829193, 0.8567678285004178, -0.1469, 1),
    ("sun-jupiter", 9.538811519345121e-04, 0.95, -0.0616, 1),
    ("pluto-charon", 0.1085414360109895, 0.3, 1.106, 1),
    ("earth-moon-k2", 0.01212856276531231, 0.5, 0.843, 2),
    ("earth-moon-retro", 0.01212856276531231, -0.8, -0.4407, 1),
    ("mu-0.3-k2", 0.3, 0.2, 1.7247, 2),
]


def rates(_t, s, mu):
    """The state's rates and Phi' = A Phi, Phi row by row in s[4:]."""
    x, y, vx, vy = s[0], s[1], s[2], s[3]
    m1 = 1.0 - mu
    r1 = np.sqrt((x + mu) ** 2 + y * y)
    r2 = np.sqrt((x - m1) ** 2 + y * y)
    p1, p2 = m1 / r1**3, mu / r2**3
    ax = 2 * vy + x - p1 * (x + mu) - p2 * (x - m1)
    ay = -2 * vx + y - p1 * y - p2 * y
    q1, q2 = 3 * m1 / r1**5, 3 * mu / r2**5
    uxx = 1 - p1 - p2 + q1 * (x + mu) ** 2 + q2 * (x - m1) ** 2
    uyy = 1 - p1 - p2 + (q1 + q2) * y * y
    uxy = (q1 * (x + mu) + q2 * (x - m1)) * y
    a = np.array([[0, 0, 1, 0], [0, 0, 0, 1], [uxx, uxy, 0, 2], [uxy, uyy, -2, 0]])
    phi = s[4:].reshape(4, 4)
    return np.concatenate(([vx, vy, ax, ay], (a @ phi).ravel()))


def crossing(mu, x0, vy0, k, tol):
    """The k-th crossing of y = 0 after the start: (t, state with Phi)."""
    start = np.concatenate(([x0, 0.0, 0.0, vy0], np.eye(4).ravel()))
    def on_axis(_t, s, _mu):
        return s[1]
    # The start itself is on the axis: events from a tiny time on.
    sol = solve_ivp(rates, (0.0, 200.0), start, method="DOP853", rtol=tol, atol=tol,
                    events=on_axis, args=(mu,))
    times = [t for t in sol.t_events[0] if t > 1e-9]
    states = [s for t, s in zip(sol.t_events[0], sol.y_events[0]) if t > 1e-9]
    if len(times) < k:
        raise RuntimeError("no k-th crossing")
    return times[k - 1], states[k - 1]


def half_orbit(mu, x0, vy0, tol):
    """One Newton iteration's integration as a user of solve_ivp writes it:
    the first upward crossing (the start moves down, vy0 < 0), a terminal
    event, the state and Phi there."""
    start = np.concatenate(([x0, 0.0, 0.0, vy0], np.eye(4).ravel()))
    def on_axis(_t, s, _mu):
        return s[1]
    on_axis.terminal = True
    on_axis.direction = 1
    sol = solve_ivp(rates, (0.0, 10.0), start, method="DOP853", rtol=tol, atol=tol,
                    events=on_axis, args=(mu,))
    return sol.t_events[0][0], sol.y_events[0][0]


def correct(mu, x0, vy0, k, tol=1e-13):
    for _ in range(50):
        t, s = crossing(mu, x0, vy0, k, tol)
        r = rates(0.0, s, mu)
        phi = s[4:].reshape(4, 4)
        slope = phi[2, 3] - r[2] / s[3] * phi[1, 3]
        step = s[2] / slope
        vy0 -= step
        if abs(step) < 1e-14 * max(1.0, abs(vy0)):
            return vy0, 2 * t
    raise RuntimeError("Newton did not converge")


def lambda_max(mu, x0, vy0, k, tol=1e-13):
    _, s = crossing(mu, x0, vy0, 2 * k, tol)
    return max(abs(np.linalg.eigvals(s[4:].reshape(4, 4))))


def frozen():
    print("# name,mu,x0,guess,crossing,vy0,period,lambda_max")
    print("# /usr/bin/python3 tools/reference/periodic_scipy.py (SciPy %s)"
          % __import__("scipy").__version__)
    for name, mu, x0, guess, k in CASES:
        vy0, period = correct(mu, x0, guess, k)
        lam = lambda_max(mu, x0, vy0, k)
        print("%s,%r,%r,%r,%d,%.17g,%.17g,%.17g" % (name, mu, x0, guess, k, vy0, period, lam))


def timed(rounds):
    mu, x0, vy0 = 0.012150584395829193, 0.8567678285004178, -0.14693135696819282
    for _ in range(rounds):
        begin = time.perf_counter()
        half_orbit(mu, x0, vy0, 1e-12)
        print("%.9f" % (time.perf_counter() - begin), flush=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--time":
        timed(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    else:
        frozen()
