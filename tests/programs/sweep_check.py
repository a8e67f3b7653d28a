#!/usr/bin/env python3
"""selvorin-sweep against selvorin-orbit and an exact computation, bit for
bit: each start of small maps and a section run again by selvorin-orbit
(--every 1), and from its CSV's states the distances, the escape, the
impacts (radii from the table of systems) and the crossings refined inside
their steps (the rule of dynamics/crossing.hpp) worked out in exact
rationals rounded as the run rounds them (tools/reference); the same bytes
on 1, 3 and 8 threads.

    sweep_check.py SWEEP ORBIT SYSTEMS_CPP
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "reference"))
from picture_checks import check, failures, summary  # noqa: E402
import reference as ref  # noqa: E402


def bits(value):
    return struct.pack("<d", value)


def earth_moon(systems_cpp):
    """mu, the distance and both radii of the earth-moon entry, as the table holds them."""
    with open(systems_cpp) as f:
        text = f.read()
    m = re.search(r'"earth-moon".*?([0-9.e-]+),\s*//.*?"miles",\s*([0-9.e+]+),\s*([0-9.e+]+),'
                  r'\s*([0-9.e+]+),\s*([0-9.e+]+),\s*([0-9.e+]+)', text, re.S)
    mu, distance, _, _, r1, r2 = (float(g) for g in m.groups())
    return mu, distance, r1, r2


def square(a):
    return ref.r53(ref.r64(a * a))


def distance(dx_ext, y):
    """A distance as the searches take it: its square, and its root."""
    a = ref.r53(dx_ext)
    s = ref.r53(ref.r64(ref.sqr(a) + ref.sqr(y)))
    return s, ref.r53(ref.sqrt_arg_double(s))


def vy_from_jacobi(x0, c, mu, mustar):
    """vy^2 = x0^2 + 2 mustar/|x0 + mu| + 2 mu/|x0 - mustar| - C, each operation
    in 64 bits, left to right; the root to 64 bits, then to double."""
    r1 = abs(ref.r64(x0 + mu))
    r2 = abs(ref.r64(x0 - mustar))
    v2 = ref.r64(ref.r64(ref.r64(ref.sqr(x0) + ref.div(2 * mustar, r1)) + ref.div(2 * mu, r2)) - c)
    if ref.r53(v2) < 0:
        return None
    return ref.r53(ref.sqrt64(v2))


def expected(orbit, scratch, x0, vy0, steps, mu, mustar, radii, escape):
    """The row's outcome, t and least distances from selvorin-orbit's run of
    the start: its states, and its own word on an impact (it stops there,
    status 4) or a start inside a body (refused, status 1)."""
    csv = os.path.join(scratch, "start.csv")
    done = subprocess.run([orbit, "--system", "earth-moon", "--start", "%r,0,0,%r" % (x0, vy0),
                           "--steps", str(steps), "--every", "1", "-o", os.devnull, "--csv", csv],
                          stderr=subprocess.PIPE, text=True)
    x0f = Fraction(x0)
    start_p = distance(ref.r64(x0f + mu), Fraction(0))[1]
    start_m = distance(ref.r64(x0f - mustar), Fraction(0))[1]
    if start_p < radii[0] or start_m < radii[1]:
        body = "earth" if start_p < radii[0] else "moon"
        check(done.returncode == 1 and "--start: inside " + body.capitalize() in done.stderr,
              "selvorin-orbit refuses the start %r inside the %s: %s" % (x0, body, done.stderr))
        return "inside-" + body, 0.0, float(start_p), float(start_m)
    with open(csv) as f:
        rows = f.read().splitlines()[1:]
    lp = lm = None  # (square, root) least so far
    outcome, t = "bound", None
    for row in rows[1:]:
        fields = row.split(",")
        x, y = Fraction(float(fields[2])), Fraction(float(fields[3]))
        p = distance(ref.r64(x + mu), y)
        m = distance(ref.r64(x - mustar), y)
        if lp is None or p[0] < lp[0]:
            lp = p
        if lm is None or m[0] < lm[0]:
            lm = m
        # Inside a body: the distance (its root) below the radius.
        if p[1] < radii[0]:
            outcome = "impact-earth"
        elif m[1] < radii[1]:
            outcome = "impact-moon"
        elif ref.r53(ref.r64(ref.sqr(x) + ref.sqr(y))) > escape:
            outcome = "escape"
        if outcome != "bound":
            t = float(fields[1])
            if outcome.startswith("impact"):
                said = "impact on %s at step %s," % (outcome[7:].capitalize(), fields[0])
                check(done.returncode == 4 and said in done.stderr,
                      "selvorin-orbit stops at the same impact (%s): %s" % (said, done.stderr))
            break
    if not outcome.startswith("impact"):
        check(done.returncode == 0, "selvorin-orbit runs %r,%r: %s" % (x0, vy0, done.stderr))
    return outcome, t, float(lp[1]), float(lm[1])


def same(text, value):
    return text != "" and bits(float(text)) == bits(float(value))


def check_map(sweep, orbit, scratch, systems_cpp, args, label):
    mu, dist_units, r1, r2 = earth_moon(systems_cpp)
    mustar = ref.r53(ref.r64(1 - Fraction(mu)))
    mu_f = Fraction(mu)
    # The radii in distance units: the extended quotient, rounded to double.
    radii = tuple(ref.r53(ref.div(Fraction(r), Fraction(dist_units))) for r in (r1, r2))
    escape = square(Fraction(10.0))
    steps = int(args[args.index("--steps") + 1])
    outputs = []
    for jobs in ("1", "3", "8"):
        out = os.path.join(scratch, "map%s.csv" % jobs)
        subprocess.run([sweep, "map"] + args + ["--csv", out, "--jobs", jobs], check=True)
        with open(out, "rb") as f:
            outputs.append(f.read())
    check(outputs[0] == outputs[1] == outputs[2], label + ": the same bytes on 1, 3, 8 threads")
    lines = outputs[0].decode().splitlines()
    header = lines[0].split(",")
    check(header[:6] == ["x0", "vy0", "outcome", "t", "closest_earth", "closest_moon"],
          label + ": header " + lines[0])
    seen = set()
    for line in lines[1:]:
        f = dict(zip(header, line.split(",")))
        x0 = float(f["x0"])
        if "jacobi" in f:
            vy = vy_from_jacobi(Fraction(x0), Fraction(float(f["jacobi"])), mu_f, mustar)
            if vy is None:
                check(f["outcome"] == "forbidden", label + ": forbidden at " + line)
                seen.add("forbidden")
                continue
            check(same(f["vy0"], float(vy)), label + ": vy0 from C at " + line)
        vy0 = float(f["vy0"])
        outcome, t, lp, lm = expected(orbit, scratch, x0, vy0, steps, mu_f, mustar, radii,
                                      escape)
        seen.add(outcome.split("-")[0])
        check(f["outcome"] == outcome, "%s: %s, expected %s" % (label, line, outcome))
        check((t is None and f["t"] == "") or (t is not None and same(f["t"], t)),
              "%s: t of %s, expected %r" % (label, line, t))
        check(same(f["closest_earth"], lp) and same(f["closest_moon"], lm),
              "%s: distances of %s, expected %r %r" % (label, line, lp, lm))
    return seen


def side(y):
    return (y > 0) - (y < 0)


def refine(start, h, ya, yb):
    """The crossing inside the step from `start` by the rule of
    dynamics/crossing.hpp: the chord, then Newton's steps kept in the bracket."""
    low, high = Fraction(0), h
    chord = ref.div(ya, ref.r64(ya - yb))
    tau = ref.r53(ref.r64(chord * h))
    if not (low < tau <= high):
        tau = ref.r53(ref.r64(ref.r64(low + high) * Fraction(1, 2)))
    previous = Fraction(-1)
    for _ in range(16):
        X = list(start)
        ref.rk_step(X, tau)
        y, vy = X[3], X[5]
        if y == 0:
            break
        if side(y) == side(ya):
            low = tau
        else:
            high = tau
        nxt = tau
        if vy != 0:
            nxt = ref.r53(ref.r64(tau - ref.div(y, vy)))
        if nxt == tau or nxt == previous:  # settled
            break
        if not (low <= nxt <= high):
            nxt = ref.r53(ref.r64(ref.r64(low + high) * Fraction(1, 2)))
        if nxt == tau:
            break
        previous, tau = tau, nxt
    return tau, X


def expected_crossings(orbit, scratch, x0, vy0, steps, h, mu):
    """The upward crossings of y = 0 from selvorin-orbit's states, refined exactly."""
    csv = os.path.join(scratch, "section.csv")
    subprocess.run([orbit, "--system", "earth-moon", "--start", "%r,0,0,%r" % (x0, vy0),
                    "--steps", str(steps), "--every", "1", "-o", os.devnull, "--csv", csv],
                   check=True)
    with open(csv) as f:
        states = [[None, Fraction(0)] + [Fraction(float(v)) for v in row.split(",")[2:6]]
                  for row in f.read().splitlines()[1:]]
    limit = ref.r53(ref.r64(steps * h))
    found = []
    t_from, k = Fraction(0), 0  # the search's start and its steps so far
    for i in range(1, len(states)):
        t_a = t_from if k == 0 else ref.r53(ref.r64(ref.r64(k * h) + t_from))
        if not t_a < limit:
            break
        k += 1
        ya, yb = states[i - 1][3], states[i][3]
        if side(ya) < 0 and side(yb) >= 0:  # upward
            t_b = ref.r53(ref.r64(ref.r64(k * h) + t_from))
            if yb == 0:
                t, X = t_b, states[i]
            else:
                tau, X = refine(states[i - 1], h, ya, yb)
                t = ref.r53(ref.r64(t_a + tau))
            found.append((t, X[2], X[4]))
            t_from, k = t_b, 0
    return found


def check_section(sweep, orbit, scratch):
    h = Fraction(0.001)
    steps = 15000
    out = os.path.join(scratch, "section.csv")
    subprocess.run([sweep, "section", "--jacobi", "3.1", "--x0", "0.3:0.6:3", "--steps",
                    str(steps), "--csv", out, "--jobs", "2"], check=True)
    with open(out) as f:
        lines = f.read().splitlines()
    check(lines[0] == "start,x0,vy0,crossing,t,x,vx", "section header " + lines[0])
    rows = [line.split(",") for line in lines[1:]]
    check(len(rows) >= 3, "the section has crossings: %d" % len(rows))
    for start in sorted({r[0] for r in rows}):
        mine = [r for r in rows if r[0] == start]
        x0, vy0 = float(mine[0][1]), float(mine[0][2])
        want = expected_crossings(orbit, scratch, x0, vy0, steps, h, ref.MU)
        check(len(mine) == len(want), "start %s: %d crossings, expected %d" %
              (start, len(mine), len(want)))
        for r, (t, x, vx) in zip(mine, want):
            check(same(r[4], float(t)) and same(r[5], float(x)) and same(r[6], float(vx)),
                  "start %s crossing %s: %s, expected %r %r %r" %
                  (start, r[3], ",".join(r), float(t), float(x), float(vx)))


def check_pictures(sweep, scratch):
    """The pictures hold what the CSV holds: a dot for each crossing, a
    cell for each start (cells of a colour side by side as one)."""
    import xml.etree.ElementTree as ET
    ns = "{http://www.w3.org/2000/svg}"
    csv, svg = os.path.join(scratch, "p.csv"), os.path.join(scratch, "p.svg")
    subprocess.run([sweep, "section", "--jacobi", "3.17", "--x0", "0.3:0.6:4", "--until", "30",
                    "--csv", csv, "--picture", svg], check=True)
    with open(csv) as f:
        crossings = len(f.read().splitlines()) - 1
    dots = ET.parse(svg).getroot().findall(".//%scircle" % ns)
    check(crossings > 10 and len(dots) == crossings,
          "section picture: %d dots for %d crossings" % (len(dots), crossings))
    subprocess.run([sweep, "map", "--x0", "0.7:1.3:9", "--vy0", "-1:1:7", "--until", "3",
                    "--csv", csv, "--picture", svg], check=True)
    root = ET.parse(svg).getroot()
    cells = [r for r in root.findall(".//%sg/%srect" % (ns, ns))]
    width = sum(float(r.get("width")) - 0.3 for r in cells)
    check(abs(width - 7 * 640) < 0.5, "map picture: its rows of cells span the plot: %r" % width)


def fli_in_doubles(x0, vy0, mu, h, steps):
    """The fast Lyapunov indicator by another road: the state and one tangent
    vector w (from (1, 1, 1, 1)/2) stepped together by classical RK4 in plain
    doubles, the tangent by the linearised equations; log10 of the largest |w|."""
    import math
    ms = 1 - mu

    def rates(s):
        x, y, vx, vy, wx, wy, wvx, wvy = s
        d1x, d2x = x + mu, x - ms
        r1 = math.sqrt(d1x * d1x + y * y)
        r2 = math.sqrt(d2x * d2x + y * y)
        p1, p2 = ms / r1 ** 3, mu / r2 ** 3
        ax = 2 * vy + x - p1 * d1x - p2 * d2x
        ay = -2 * vx + y - p1 * y - p2 * y
        t1, t2 = 3 * ms / r1 ** 5, 3 * mu / r2 ** 5
        uxx = 1 - p1 - p2 + t1 * d1x * d1x + t2 * d2x * d2x
        uyy = 1 - p1 - p2 + (t1 + t2) * y * y
        uxy = (t1 * d1x + t2 * d2x) * y
        return (vx, vy, ax, ay, wvx, wvy, uxx * wx + uxy * wy + 2 * wvy,
                uxy * wx + uyy * wy - 2 * wvx)

    s = (x0, 0.0, 0.0, vy0, 0.5, 0.5, 0.5, 0.5)
    largest = 1.0
    for _ in range(steps):
        k1 = rates(s)
        k2 = rates(tuple(a + h / 2 * b for a, b in zip(s, k1)))
        k3 = rates(tuple(a + h / 2 * b for a, b in zip(s, k2)))
        k4 = rates(tuple(a + h * b for a, b in zip(s, k3)))
        s = tuple(a + h / 6 * (b + 2 * c + 2 * d + e) for a, b, c, d, e in zip(s, k1, k2, k3, k4))
        largest = max(largest, math.sqrt(sum(v * v for v in s[4:])))
    return math.log10(largest)


def check_chaos(sweep, scratch):
    """--chaos: the other columns as without it, to the bit, and the
    indicator as a plain-double computation of it gives it (to 1e-6)."""
    plain, chaos = os.path.join(scratch, "plain.csv"), os.path.join(scratch, "chaos.csv")
    args = ["map", "--x0", "0.5:1.2:2", "--vy0", "-1.04935751:0.9:2", "--steps", "8000"]
    subprocess.run([sweep] + args + ["--csv", plain], check=True)
    subprocess.run([sweep] + args + ["--csv", chaos, "--chaos"], check=True)
    with open(plain) as f:
        plain_rows = f.read().splitlines()
    with open(chaos) as f:
        chaos_rows = f.read().splitlines()
    check(chaos_rows[0] == plain_rows[0] + ",fli", "--chaos header " + chaos_rows[0])
    check([r.rsplit(",", 1)[0] for r in chaos_rows[1:]] == plain_rows[1:],
          "--chaos leaves the other columns as they were")
    for row in chaos_rows[1:]:
        f = row.split(",")
        if f[2] != "bound":
            continue
        want = fli_in_doubles(float(f[0]), float(f[1]), float(ref.MU), 0.001, 8000)
        check(abs(float(f[-1]) - want) < 1e-6, "fli of %s: expected %r" % (row, want))


def main():
    sweep, orbit, systems_cpp = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as scratch:
        seen = check_map(sweep, orbit, scratch, systems_cpp,
                         ["--x0", "0.79:1.19:5", "--vy0", "-4:4:5", "--steps", "3000"], "vy0 map")
        check({"bound", "escape", "impact", "inside"} <= seen,
              "the vy0 map meets every outcome: " + str(sorted(seen)))
        seen = check_map(sweep, orbit, scratch, systems_cpp,
                         ["--x0", "0.7:1.3:4", "--jacobi", "2.9:3.5:3", "--steps", "2000"],
                         "jacobi map")
        check("forbidden" in seen and "bound" in seen, "the C map: " + str(sorted(seen)))
        check_section(sweep, orbit, scratch)
        check_pictures(sweep, scratch)
        check_chaos(sweep, scratch)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
