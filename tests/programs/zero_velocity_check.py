#!/usr/bin/env python3
"""The zero-velocity curves of the pictures against 2 Omega worked out here.

Each <path class="zero-velocity" data-jacobi="C"> is taken back to the
rotating frame through its data-scale and data-origin, and every point of it
must lie on 2 Omega(x, y) = C within the grid's resolution, one cell of the
grid (2 px): |2 Omega - C| over the gradient's length, the distance to the
curve, at most one cell, or (where the gradient nearly vanishes, by a
saddle, and that estimate means nothing) 2 Omega on both sides of C within
one cell of the point. Within three cells of an equilibrium point, where
the curves cross, the points are not looked at.
Each curve has its shaded region (class forbidden-region, the same C), and
the five points are marked (data-point L1 ... L5).

In selvorin-plot's pictures: the curve of the start's C (the C worked out
here at 100 digits, within an ulp), of --jacobi's, none with --no-regions,
none for the built-in run (its C lies below every point's) and nothing of
it in the inertial frame.

Usage: zero_velocity_check.py points PATH/TO/selvorin-points
       zero_velocity_check.py plot PATH/TO/selvorin-orbit PATH/TO/selvorin-plot REPORT
       zero_velocity_check.py svg FILE MU C...   (the curves of C... in FILE)
"""

import csv
import io
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_checks import check, summary  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
CELL_PX = 2


def two_omega(mu, x, y):
    r1 = math.hypot(x + mu, y)
    r2 = math.hypot(x - 1 + mu, y)
    return x * x + y * y + 2 * (1 - mu) / r1 + (2 * mu / r2 if mu else 0)


def gradient_length(mu, x, y, h=1e-7):
    gx = (two_omega(mu, x + h, y) - two_omega(mu, x - h, y)) / (2 * h)
    gy = (two_omega(mu, x, y + h) - two_omega(mu, x, y - h)) / (2 * h)
    return math.hypot(gx, gy)


def both_sides(mu, x, y, c, radius):
    """Whether 2 Omega - C takes both signs on the circle of `radius` about (x, y)."""
    signs = set()
    for k in range(32):
        a = 2 * math.pi * k / 32
        signs.add(two_omega(mu, x + radius * math.cos(a), y + radius * math.sin(a)) < c)
    return len(signs) == 2


def path_points(d):
    return [(float(a), float(b)) for a, b in re.findall(r"(-?[0-9.]+),(-?[0-9.]+)", d)]


def check_curves(svg_file, mu, levels, name, all_points=True, least=500):
    root = ET.parse(svg_file).getroot()
    curves = [e for e in root.iter(SVG + "path") if e.get("class") == "zero-velocity"]
    regions = {e.get("data-jacobi") for e in root.iter(SVG + "path")
               if e.get("class") == "forbidden-region"}
    marks = {e.get("data-point"): e for e in root.iter(SVG + "g") if e.get("data-point")}
    if all_points:
        check(sorted(marks) == ["L1", "L2", "L3", "L4", "L5"], f"{name}: the five points marked")
    saddles = [(float(m.get("data-x")), float(m.get("data-y"))) for m in marks.values()]
    drawn = {c.get("data-jacobi") for c in curves}
    for level in levels:
        check(level in drawn, f"{name}: a curve of C = {level} (drawn: {sorted(drawn)})")
    worst = 0.0
    looked_at = 0
    for curve in curves:
        c = float(curve.get("data-jacobi"))
        check(curve.get("data-jacobi") in regions, f"{name}: the region of C = {c}")
        scale = float(curve.get("data-scale"))
        ox, oy = (float(v) for v in curve.get("data-origin").split(","))
        cell = CELL_PX / scale
        for px, py in path_points(curve.get("d")):
            x, y = (px - ox) / scale, (oy - py) / scale
            if any(math.hypot(x - sx, y - sy) < 3 * cell for sx, sy in saddles):
                continue
            g = gradient_length(mu, x, y)
            distance = abs(two_omega(mu, x, y) - c) / g
            looked_at += 1
            if distance > cell and both_sides(mu, x, y, c, cell):
                continue
            worst = max(worst, distance / cell)
            if not check(distance <= cell, f"{name}: ({x:.5f}, {y:.5f}) {distance / cell:.2f} "
                                           f"cells off the curve of C = {c}"):
                return
    check(looked_at > least, f"{name}: only {looked_at} points of the curves looked at")
    print(f"{name}: {looked_at} points of {len(curves)} curves, the farthest "
          f"{worst:.3f} cells off by the gradient")


def points_mode(program):
    with tempfile.TemporaryDirectory() as scratch:
        for args in (["--system", "earth-moon"], ["--system", "sun-jupiter"], ["--mu", "0.3"]):
            out = subprocess.run([program, *args, "--csv"], capture_output=True, text=True)
            rows = list(csv.DictReader(io.StringIO(out.stdout)))
            picture = os.path.join(scratch, "points.svg")
            run = subprocess.run([program, *args, "--picture", picture], capture_output=True)
            if not check(run.returncode == 0 and len(rows) == 5, f"{args}: drawn"):
                continue
            mu = float(args[1]) if args[0] == "--mu" else None
            if mu is None:
                table = subprocess.run([program, *args], capture_output=True, text=True).stdout
                mu = float(re.search(r"mu = (\S+)", table).group(1))
            # The curves at L1's, L2's and L3's C, as the CSV gives them.
            check_curves(picture, mu, [rows[k]["jacobi"] for k in range(3)], " ".join(args))
        # Equal masses: L2's C is L3's, and L3's curve lies on L2's; it is
        # dashed, so that L2's colour shows between its dashes.
        picture = os.path.join(scratch, "half.svg")
        subprocess.run([program, "--mu", "0.5", "--picture", picture], check=True,
                       capture_output=True)
        curves = elements(picture, "zero-velocity")
        c = [e.get("data-jacobi") for e in curves]
        dashed = [e.get("stroke-dasharray") is not None for e in curves]
        if check(len(curves) == 3 and c[1] == c[2], f"--mu 0.5: L2's and L3's C the same: {c}"):
            check(dashed == [False, False, True], f"--mu 0.5: only L3's curve dashed: {dashed}")


def exact_jacobi(mu, x, y, vx, vy):
    """C = 2 Omega - v^2 at 100 digits, from the doubles as they are."""
    from mpmath import mp, mpf, sqrt
    mp.dps = 100
    mu, x, y, vx, vy = (mpf(v) for v in (mu, x, y, vx, vy))
    r1, r2 = sqrt((x + mu) ** 2 + y * y), sqrt((x - 1 + mu) ** 2 + y * y)
    return float(x * x + y * y + 2 * (1 - mu) / r1 + 2 * mu / r2 - (vx * vx + vy * vy))


def elements(svg_file, cls):
    root = ET.parse(svg_file).getroot()
    return [e for e in root.iter() if e.get("class") == cls]


def plot_mode(orbit, plot, builtin_report):
    mu, start = 0.01212856276531231, (0.95, 0.0, 0.0, 0.668)
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "l1.txt")
        subprocess.run([orbit, "--start", ",".join(map(repr, start)), "--steps", "4000",
                        "-o", report], check=True, capture_output=True)
        picture = os.path.join(scratch, "l1.svg")
        subprocess.run([plot, report, "-o", picture], check=True, capture_output=True)
        curves = elements(picture, "zero-velocity")
        if check(len(curves) == 1, f"the start's curve: {len(curves)} drawn"):
            drawn = float(curves[0].get("data-jacobi"))
            exact = exact_jacobi(mu, *start)
            check(abs(drawn - exact) <= math.ulp(exact), f"the start's C {drawn} is {exact}")
            check_curves(picture, mu, [curves[0].get("data-jacobi")], "the start's curve",
                         all_points=False, least=200)
        subprocess.run([plot, report, "--jacobi", "3.1", "-o", picture], check=True,
                       capture_output=True)
        check_curves(picture, mu, ["3.1"], "--jacobi 3.1", all_points=False, least=200)
        subprocess.run([plot, report, "--no-regions", "-o", picture], check=True,
                       capture_output=True)
        check(not elements(picture, "zero-velocity") and not elements(picture, "forbidden-region"),
              "--no-regions: no curve, no region")
        check(len(elements(picture, "equilibrium")) >= 1, "--no-regions: the points stay")
        subprocess.run([plot, builtin_report, "-o", picture], check=True, capture_output=True)
        check(not elements(picture, "zero-velocity"), "the built-in run: no curve")
        points = sorted(e.get("data-point") for e in elements(picture, "equilibrium"))
        check(points == ["L1", "L2", "L3"], f"the built-in run: L1, L2 and L3 in view: {points}")
        with open(picture, encoding="utf-8") as f:
            check("the whole" in f.read(), "the built-in run: the legend says the plane is open")
        subprocess.run([plot, report, "--frame", "inertial", "-o", picture], check=True,
                       capture_output=True)
        check(not elements(picture, "equilibrium") and not elements(picture, "zero-velocity"),
              "the inertial frame: no points, no curve")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "points":
        points_mode(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "plot":
        plot_mode(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) >= 4 and sys.argv[1] == "svg":
        check_curves(sys.argv[2], float(sys.argv[3]), sys.argv[4:], sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return summary()


if __name__ == "__main__":
    sys.exit(main())
