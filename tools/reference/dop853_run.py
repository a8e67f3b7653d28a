#!/usr/bin/env python3
"""Reference computation of a whole selvorin-orbit --method dop853 run, in
exact rational arithmetic: the controlled steps (dop853_reference.py), the
trace rows at k D from the dense output, the two searches inside the steps
by the run's rule (the rate of approach g = (x - cx) vx + (y - cy) vy changes
sign from below 0 to 0 or above across a step: theta bisected 24 times on the
sign of g of the dense output, both ends and then the step's end taken in
time order), and the report's rows and summary (reference.py's formatting).

Usage: python3 tools/reference/dop853_run.py --mu MU --start X,Y,VX,VY
           --until T --every-time D --tol TOL [--return-after M] OUTDIR
Writes OUTDIR/args (the command line of selvorin-orbit), OUTDIR/stream.txt
(the rows and the summary after the header), OUTDIR/trajectory.csv (the
CSV's rows after the start: the step the row lies in, then t, x, y, vx, vy as
hexadecimal doubles) and OUTDIR/fault.txt (empty), as
tests/programs/orbit_reference_check.py reads them.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402
from dop853_reference import (FAC1, FAC2, SAFE, Stepper, eighth_root,  # noqa: E402
                              initial_step, product, store_sum)
from reference import D, div, r53, r64  # noqa: E402

HALVINGS = 24


def row_time(k, every):
    return r53(product(D(float(k)), every))


def approach_rate(s, cx, cy):
    dx = r64(s[0] - cx)
    dy = r64(s[1] - cy)
    return r53(r64(r64(dx * s[2]) + r64(dy * s[3])))


def minimum_inside(st, x_old, x_new, cx, cy, thetas):
    if not (approach_rate(x_old, cx, cy) < 0 and approach_rate(x_new, cx, cy) >= 0):
        return
    lo, hi = D(0.0), D(1.0)
    for _ in range(HALVINGS):
        middle = r53(r64(r64(lo + hi) * D(0.5)))
        at = [st.dense(middle, c) for c in range(4)]
        if approach_rate(at, cx, cy) < 0:
            lo = middle
        else:
            hi = middle
    thetas += [lo, hi]


class Searches:
    def __init__(self, x0, y0, after):
        self.minmag = self.closmag = D(10.0)
        self.mintime = self.minclos = D(0.0)
        self.x0, self.y0, self.after = x0, y0, after

    def take(self, t, x, y):
        d = ref.dist(r64(x + ref.MU), y)
        if d < self.minmag:
            self.minmag, self.mintime = d, t
        if t <= self.after:
            return
        c = ref.dist(r64(x - self.x0), r64(y - self.y0))
        if c < self.closmag:
            self.closmag, self.minclos = c, t


def run(mu, start, until, every, tol, return_after):
    ref.configure(mu=float(mu), h=1.0)   # the summary's times are times: h = 1
    x = list(start)
    # the rows: N = the largest k with k D <= T
    rows = int(until / every) + 2
    while row_time(rows, every) > until:
        rows -= 1
    after = row_time(return_after if return_after is not None else rows // 10, every)
    searches = Searches(x[0], x[1], after)
    trace = []        # (row, t, x, y, vx, vy)
    csv = []          # (step, t, x, y, vx, vy)
    st = Stepper(4)
    t_end = until
    direction = D(1.0)
    hmax = abs(r53(r64(t_end - 0)))
    fac_most = r53(div(D(1.0), FAC1))
    fac_least = r53(div(D(1.0), FAC2))
    st.start(x, D(0.0))
    h = initial_step(st, x, D(0.0), tol, hmax, direction)
    t = D(0.0)
    rejected = False
    accepted = 0
    next_row = 1
    last_h = D(0.0)
    while True:
        assert not (r53(product(D(0.1), abs(h))) <= r53(product(abs(t), D(2.0 ** -52)))), t
        reach = r53(r64(product(h, D(1.01)) + t))
        last = reach > t_end
        if last:
            h = r53(r64(t_end - t))
        x_new, err = st.try_step(x, t, h, tol)
        fac11 = eighth_root(err)
        fac = r53(div(fac11, SAFE))
        if err > 1:
            h = r53(div(h, min(fac_most, fac)))
            rejected = True
            continue
        h_new = r53(div(h, max(fac_least, min(fac_most, fac))))
        t_new = t_end if last else r53(r64(t + h))
        st.accept(x, t, h, x_new, t_new)
        accepted += 1
        last_h = h
        while next_row <= rows and row_time(next_row, every) <= t_new:
            tr = row_time(next_row, every)
            if tr == t_new:
                at = list(x_new)
            else:
                theta = r53(div(r64(tr - t), h))
                at = [st.dense(theta, c) for c in range(4)]
            trace.append((next_row, tr) + tuple(at))
            csv.append((accepted, tr) + tuple(at))
            next_row += 1
        thetas = []
        minimum_inside(st, x, x_new, -ref.MU, D(0.0), thetas)
        if t_new > after:
            minimum_inside(st, x, x_new, searches.x0, searches.y0, thetas)
        for theta in sorted(thetas):
            at = [st.dense(theta, c) for c in range(4)]
            searches.take(store_sum(product(theta, h), t), at[0], at[1])
        searches.take(t_new, x_new[0], x_new[1])
        x, t = x_new, t_new
        if last:
            break
        if abs(h_new) > hmax:
            h_new = direction * hmax
        if rejected:
            h_new = direction * min(abs(h_new), abs(h))
        rejected = False
        h = h_new
    if row_time(rows, every) != until:
        csv.append((accepted, t) + tuple(x))
    del last_h
    sv = ref.summary_values(searches.mintime, searches.minmag, searches.minclos, searches.closmag)
    return trace, csv, sv, accepted


def main(argv):
    args = argv[1:]
    if len(args) < 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = args.pop()
    given = dict(zip(args[0::2], args[1::2]))
    mu = given["--mu"]
    start = [D(float(v)) for v in given["--start"].split(",")]
    until = D(float(given["--until"]))
    every = D(float(given["--every-time"]))
    tol = D(float(given["--tol"]))
    after = int(given["--return-after"]) if "--return-after" in given else None
    trace, csv, sv, steps = run(mu, start, until, every, tol, after)
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "args"), "w", newline="\n") as f:
        # the report's miles and days, as the reference's summary gives them
        f.write("--method dop853 --system earth-moon " + " ".join(args) + "\n")
    text = ref.report_text(trace, sv)
    heading = " i              x              y\n"
    with open(os.path.join(outdir, "stream.txt"), "wb") as f:
        f.write(ref.crlf(heading + text.split(heading, 1)[1]))
    with open(os.path.join(outdir, "trajectory.csv"), "w", newline="\n") as f:
        f.write("step,t,x,y,vx,vy\n")
        for row in csv:
            f.write("%d,%s\n" % (row[0], ",".join(ref.hx(v) for v in row[1:])))
    with open(os.path.join(outdir, "fault.txt"), "w", newline="\n"):
        pass
    print("%d steps, %d rows" % (steps, len(trace)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
