#!/usr/bin/env python3
"""The picture of selvorin-accuracy --svg, checked against the tables it prints.

    accuracy_picture_check.py PROGRAM            the SVG's content
    accuracy_picture_check.py --render PROGRAM   rsvg-convert renders it

The tables on standard output are read here on their own (regular
expressions, Python floats), and each panel's axes are read back from the
positions of its labelled ticks. Then every curve must be there and not
empty, and sit where the tables put it: the largest drift of each run, the
end errors against the step, the slope of the reference line, the depth of
every pass and the ring on each run's perigee. Exit status 0 when all hold,
1 when one fails, 77 when rsvg-convert is missing for --render.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "reference"))
from run_constants import CONSTANTS  # noqa: E402
from picture_checks import check, check_rendering, failures, renderer_or_skip, summary  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
STEPS = ["0.001", "0.0005", "0.00025", "0.000125"]
DAYS_PER_TIME_UNIT = CONSTANTS["days_per_time_unit"]


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def read_tables(text):
    """The main table by step, the passes by step, the converged passes' days."""
    main, passes = {}, {}
    header = None
    for line in text.splitlines():
        if not line.startswith("|") or line.startswith("|---"):
            continue
        row = cells(line)
        if row[0] == "step":
            header = row
            continue
        if header is None:
            continue
        if "largest drift of C" in header:
            main[row[0]] = dict(zip(header, row))
        elif header[1] == "pass 1":
            found = []
            for cell in row[1:]:
                m = re.fullmatch(r"(\*?)([\d.]+) \(day ([\d.]+)\)", cell)
                if m:
                    found.append((float(m[2]), float(m[3]), m[1] == "*"))
            passes[row[0]] = found
    return main, passes


def points_of(polyline):
    return [tuple(map(float, p.split(","))) for p in polyline.get("points").split()]


class AxisMap:
    """Value to pixel along one axis, fitted on the panel's labelled ticks."""

    def __init__(self, svg, cls, coordinate, log, offset=0.0):
        ticks = [t for t in svg.iter(f"{SVG}text") if cls in (t.get("class") or "").split()]
        self.ok = check(len(ticks) >= 2, f"at least two labelled ticks of class {cls}")
        if not self.ok:
            return
        f = (lambda v: math.log10(v)) if log else (lambda v: v)
        pairs = sorted((f(float(t.get("data-value"))), float(t.get(coordinate)) - offset)
                       for t in ticks)
        (v0, p0), (v1, p1) = pairs[0], pairs[-1]
        self.log, self.f, self.v0, self.p0 = log, f, v0, p0
        self.scale = (p1 - p0) / (v1 - v0)
        # Every tick on the same straight (or logarithmic) scale.
        for v, p in pairs:
            check(abs(p0 + self.scale * (v - v0) - p) < 0.05, f"tick {v} of {cls} on the scale")

    def px(self, value):
        return self.p0 + self.scale * (self.f(value) - self.v0)

    def value(self, px):
        v = self.v0 + (px - self.p0) / self.scale
        return 10 ** v if self.log else v


def panel_frame(svg, panel):
    g = svg.find(f".//{SVG}g[@id='{panel}-panel']")
    if not check(g is not None, f"panel {panel}"):
        return None
    rects = g.findall(f"{SVG}rect")
    r = rects[-1]
    x, y, w, h = (float(r.get(k)) for k in ("x", "y", "width", "height"))
    return g, (x, y, x + w, y + h)


def inside(point, frame, slack=0.6):
    x, y = point
    return frame[0] - slack <= x <= frame[2] + slack and frame[1] - slack <= y <= frame[3] + slack


def text_box(text):
    """(left, top, right, bottom) of one line of text, from its font size and
    length (DejaVu Sans averages about 0.6 em a character)."""
    styles = {"panel-note": 12.0, "slope-label": 12.0}
    size = styles.get(text.get("class"), 13.0)
    width = 0.6 * size * len(text_of(text))
    x, y = float(text.get("x")), float(text.get("y"))
    anchor = text.get("text-anchor") or "start"
    left = x - {"start": 0, "middle": width / 2, "end": width}[anchor]
    return (left, y - size, left + width, y + 0.25 * size)


def touches(box, cx, cy, r):
    nearest_x = min(max(cx, box[0]), box[2])
    nearest_y = min(max(cy, box[1]), box[3])
    return math.hypot(cx - nearest_x, cy - nearest_y) < r + 2


def check_drift(svg, main):
    found = panel_frame(svg, "drift")
    if found is None:
        return
    g, frame = found
    ymap = AxisMap(g, "drift-y-tick", "y", True, offset=4)
    xmap = AxisMap(g, "drift-x-tick", "x", False)
    if not (ymap.ok and xmap.ok):
        return
    for step in STEPS + ["converged"]:
        line = g.find(f"{SVG}polyline[@id='drift-{step}']")
        if not check(line is not None, f"a drift curve for {step}"):
            continue
        points = points_of(line)
        check(len(points) >= 500, f"drift curve {step}: {len(points)} points, not empty")
        check(all(inside(p, frame) for p in points), f"drift curve {step} inside its panel")
        if not points:
            continue
        # Drawn below the frame's top, not along it, where it would be lost.
        top = min(y for _, y in points)
        check(top - frame[1] >= 4, f"drift curve {step} clear of the frame's top: {top - frame[1]:.1f} px")
        largest = ymap.value(top)
        expected = float(main[step]["largest drift of C"])
        check(abs(largest / expected - 1) < 0.01,
              f"drift curve {step} peaks at {largest:.3g}, the table says {expected:.3g}")
        last_day = xmap.value(max(x for x, _ in points))
        check(abs(last_day - 43.5) < 0.1, f"drift curve {step} reaches day 43.5: {last_day:.2f}")
    lines = [l for l in g.iter(f"{SVG}line") if l.get("class") == "pass-line"]
    check(len(lines) == 3, f"three passes marked in the drift panel, found {len(lines)}")
    return lines


def check_order(svg, main):
    found = panel_frame(svg, "order")
    if found is None:
        return
    g, frame = found
    ymap = AxisMap(g, "order-y-tick", "y", True, offset=4)
    if not ymap.ok:
        return
    dots = [c for c in g.iter(f"{SVG}circle") if c.get("class") == "end-error-point"]
    check(sorted(c.get("data-step") for c in dots) == sorted(STEPS), "an end error per step")
    xs = {}
    for c in dots:
        step = c.get("data-step")
        cx, cy = float(c.get("cx")), float(c.get("cy"))
        xs[step] = cx
        check(inside((cx, cy), frame), f"end error of {step} inside its panel")
        expected = float(main[step]["end vs converged"])  # two figures
        got = ymap.value(cy)
        check(abs(got / expected - 1) < 0.06, f"end error of {step}: {got:.3g} against {expected}")
    note = g.find(f"{SVG}text[@id='order-measured']")
    if check(note is not None, "the measured slope is written"):
        box = text_box(note)
        for c in dots:
            check(not touches(box, float(c.get("cx")), float(c.get("cy")), float(c.get("r"))),
                  f"the measured slope's note clear of the point of {c.get('data-step')}")
    path = g.find(f"{SVG}path[@id='end-error']")
    check(path is not None and len(re.findall(r"[\d.]+,[\d.]+", path.get("d"))) == len(STEPS),
          "the end errors joined")
    # x is logarithmic in the step: equal halvings, equal spaces.
    if len(xs) == len(STEPS):
        gaps = [xs[STEPS[k]] - xs[STEPS[k + 1]] for k in range(len(STEPS) - 1)]
        check(max(gaps) - min(gaps) < 0.05 and min(gaps) > 10, f"halvings equally spaced: {gaps}")
        slope4 = g.find(f"{SVG}line[@id='slope-4']")
        if check(slope4 is not None, "a line of slope 4"):
            x1, y1, x2, y2 = (float(slope4.get(k)) for k in ("x1", "y1", "x2", "y2"))
            decades_per_px_x = math.log10(2) / gaps[0]
            rise = math.log10(ymap.value(y2)) - math.log10(ymap.value(y1))
            run = (x2 - x1) * decades_per_px_x
            check(abs(rise / run - 4) < 0.01, f"the reference line's slope is {rise / run:.3f}")
            check("slope 4" in text_of(g), "the reference line is labelled")


def check_passes(svg, passes):
    found = panel_frame(svg, "passes")
    if found is None:
        return
    g, frame = found
    ymap = AxisMap(g, "passes-y-tick", "y", False, offset=4)
    if not ymap.ok:
        return
    dots = [c for c in g.iter(f"{SVG}circle") if c.get("class") == "pass-point"]
    rings = [c for c in g.iter(f"{SVG}circle") if c.get("class") == "passes-perigee"]
    for step in STEPS:
        mine = sorted((c for c in dots if c.get("data-step") == step),
                      key=lambda c: int(c.get("data-pass")))
        table = passes.get(step, [])
        check(len(mine) == len(table) == 3, f"three passes of {step}: {len(mine)}, {len(table)}")
        for c, (miles, _, _) in zip(mine, table):
            cy = float(c.get("cy"))
            check(inside((float(c.get("cx")), cy), frame), f"pass of {step} inside its panel")
            check(abs(ymap.value(cy) - miles) < 0.02,
                  f"pass {c.get('data-pass')} of {step} at {ymap.value(cy):.3f} miles, not {miles}")
        ringed = [int(c.get("data-pass")) for c in rings if c.get("data-step") == step]
        deepest = [k + 1 for k, (_, _, star) in enumerate(table) if star]
        check(ringed == deepest, f"the perigee of {step} ringed at pass {deepest}, found {ringed}")
    level = g.find(f"{SVG}line[@id='passes-converged']")
    if check(level is not None, "the converged depth drawn"):
        depth = ymap.value(float(level.get("y1")))
        table = [m for m, _, _ in passes["converged"]]
        check(all(abs(depth - m) < 0.02 for m in table), f"converged depth {depth:.3f}: {table}")


def text_of(element):
    return " ".join("".join(element.itertext()).split())


def check_words(svg):
    words = text_of(svg)
    for needed in ["[days]", "[distance units", "[miles from the Earth's centre]",
                   "(distance unit / time unit)", "time units", "pass 1", "pass 2", "pass 3"]:
        check(needed in words, f"the picture says {needed!r}")
    legend = svg.find(f".//{SVG}g[@id='legend']")
    if check(legend is not None, "a legend"):
        names = text_of(legend)
        for step in STEPS + ["converged"]:
            check(step in names, f"the legend names {step}")
    width = float(svg.get("width"))
    check(700 <= width <= 900, f"about the README's width: {width}")


def draw(program, out):
    run = subprocess.run([program, "--svg", out], capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", f"status {run.returncode}, {run.stderr}")
    return run.stdout


def content(program, work):
    out = os.path.join(work, "accuracy.svg")
    text = draw(program, out)
    if not check(os.path.exists(out), "the picture is written"):
        return
    main, passes = read_tables(text)
    check(set(STEPS + ["converged"]) <= set(main), f"the tables' rows: {sorted(main)}")
    if failures:
        return
    svg = ET.parse(out).getroot()
    check(svg.tag == f"{SVG}svg", "an svg document")
    check_drift(svg, main)
    check_order(svg, main)
    check_passes(svg, passes)
    check_words(svg)
    # A picture that cannot be written: the reason, a non-zero status, the
    # tables still printed.
    bad = os.path.join(work, "no such folder", "a.svg")
    run = subprocess.run([program, "--svg", bad], capture_output=True, text=True)
    check(run.returncode != 0 and bad in run.stderr and "| step |" in run.stdout,
          f"an unwritable picture: status {run.returncode}, {run.stderr}")


def render(program, work):
    renderer = renderer_or_skip()
    svg, png = os.path.join(work, "a.svg"), os.path.join(work, "a.png")
    draw(program, svg)
    check_rendering(renderer, svg, png)


def main(args):
    with tempfile.TemporaryDirectory() as work:
        if args[0] == "--render":
            render(args[1], work)
        else:
            content(args[0], work)
    return summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
