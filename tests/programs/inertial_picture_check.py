#!/usr/bin/env python3
"""The picture selvorin-plot draws in the inertial frame (--frame inertial),
checked against the report it came from.

    inertial_picture_check.py ORBIT PLOT REPORT...            the SVG's content
    inertial_picture_check.py --render ORBIT PLOT REPORT      rsvg-convert renders it

Besides the reports given, selvorin-orbit (ORBIT) writes that of a run
backwards in time about a heavier Moon (that of testdata/orbit/backwards),
whose days are below 0.
The report is read here on its own, its mass fraction, start and step size
from its header, and where each thing must sit is worked out from that: each
row turned about the centre of mass by its time (step times the step size),
the path from the start, the Moon and the Earth on their circles at the start
and at the end, each labelled with its day, a tick on the path every day and
a title that says the frame. Exit status 0 when all hold, 1 when one fails,
77 when rsvg-convert is missing for --render.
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
from picture_check import (SVG, TOLERANCE, EARTH_RADIUS, MOON_RADIUS, MILES_PER_UNIT,  # noqa: E402
                           Mapping, check_layout, circle_at, day_label_boxes, near, path_points,
                           read_text, report_rows, text_of)
from picture_checks import check, check_rendering, renderer_or_skip, summary  # noqa: E402

DAYS_PER_UNIT = CONSTANTS["days_per_time_unit"]  # 1 time unit [days]
BACKWARDS = ["--system", "earth-moon", "--on-impact", "continue", "--mu", "0.1", "--start", "0.5,0.3,-0.2,0.4", "--step", "-0.002", "--steps", "1500",
             "--every", "7", "--return-after", "300"]


def run_numbers(text):
    """The mass fraction, the start and the step size the report states (the
    built-in run's where it has no run line)."""
    mu, start = CONSTANTS["earth_moon_mu"], (CONSTANTS["start_x"], CONSTANTS["start_y"])
    run = re.search(r"^mass fraction mu = (\S+), start \(x, y, vx, vy\) = \(([^,]+), ([^,]+),",
                    text, re.M)
    if run:
        mu, start = float(run[1]), (float(run[2]), float(run[3]))
    step = float(re.search(r"^step value = (\S+) time units", text, re.M)[1])
    return mu, start, step


def turned(x, y, t):
    """(x, y) of the report's frame at time t in the frame that does not turn."""
    return (x * math.cos(t) - y * math.sin(t), x * math.sin(t) + y * math.cos(t))


def tick_days(points, days):
    """Days between two day ticks: the least of 1, 2, 5, 10, ... that leaves
    them 24 px apart on average along the path drawn."""
    length = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))
    spacings = (m * 10 ** e for e in range(9) for m in (1, 2, 5))
    return next((k for k in spacings if days / k * 24 <= length), 0)


def check_days(svg, m, places, h, points):
    """A tick on the path every whole day (or 2, 5, 10, ... days on a long
    run; below 0 backwards in time), where the craft is on its day along the
    chord between the places about it; every fifth labelled close by."""
    last = abs(places[-1][0] * h) * DAYS_PER_UNIT
    every = tick_days(points, last)
    sign = -1 if h < 0 else 1
    want = [sign * d for d in range(every, int(last) + 1, every)] if every else []
    ticks = {int(t.get("data-day")): t for t in svg.iter(f"{SVG}line")
             if t.get("class") == "day-tick"}
    check(sorted(ticks, key=abs) == want, f"day ticks {want[:3]}...: {sorted(ticks, key=abs)[:3]}")
    boxes = day_label_boxes(svg)
    for day, t in ticks.items():
        k = next(k for k, p in enumerate(places) if abs(p[0] * h) * DAYS_PER_UNIT >= abs(day))
        (s0, x0, y0), (s1, x1, y1) = places[k - 1], places[k]
        f = (abs(day) / DAYS_PER_UNIT - abs(s0 * h)) / (abs(s1 * h) - abs(s0 * h))
        x, y = x0 + f * (x1 - x0), y0 + f * (y1 - y0)
        mid = ((float(t.get("x1")) + float(t.get("x2"))) / 2,
               (float(t.get("y1")) + float(t.get("y2"))) / 2)
        check(near(mid[0], m.px(x), 0.1 + m.tolerance(x, y)) and
              near(mid[1], m.py(y), 0.1 + m.tolerance(x, y)),
              f"day {day} tick at ({m.px(x):.2f}, {m.py(y):.2f}), found {mid}")
        text = f"day {day}".replace("-", "\u2212")
        if day % (5 * every) == 0 and text in boxes:  # a crowded picture may leave one out
            bx, by, bw, bh = boxes[text]
            gap = math.hypot(max(bx - mid[0], 0, mid[0] - bx - bw),
                             max(by - mid[1], 0, mid[1] - by - bh))
            # Where the laps crowd by the start, a little farther than in the
            # rotating frame.
            check(gap <= 40, f"{text} label within 40 px of its tick: {gap:.1f}")
    labelled = sorted((int(b.replace("day ", "").replace("\u2212", "-")) for b in boxes), key=abs)
    check(all(d % (5 * every) == 0 and d in ticks for d in labelled),
          f"labels on every fifth tick only: {labelled}")


def check_inertial(svg_path, text):
    svg = ET.parse(svg_path).getroot()
    check(svg.tag == f"{SVG}svg", "an svg document")
    titles = [text_of(t) for t in svg.iter(f"{SVG}text") if t.get("class") == "title"]
    check(len(titles) == 1 and "inertial frame" in titles[0], f"a title that says the frame: {titles}")
    mu, start, h = run_numbers(text)
    rows = report_rows(text)
    # The path from the start (step 0), each row turned by its time.
    places = [(0, *start)] + [(step, *turned(x, y, step * h)) for step, x, y in rows]
    points = path_points(svg)
    if not check(len(points) == len(places), f"{len(places)} path points, found {len(points)}"):
        return
    m = Mapping(places, points)
    for (step, x, y), (px, py) in zip(places, points):
        check(near(px, m.px(x), m.tolerance(x, y)) and near(py, m.py(y), m.tolerance(x, y)),
              f"step {step} at its turned place on the path")
    t_end = rows[-1][0] * h
    circle_at(svg, "start-mark", m, *start)
    circle_at(svg, "moon", m, 1 - mu, 0, m.s * MOON_RADIUS / MILES_PER_UNIT)
    circle_at(svg, "earth", m, -mu, 0, m.s * EARTH_RADIUS / MILES_PER_UNIT)
    circle_at(svg, "moon-at-end", m, *turned(1 - mu, 0, t_end))
    circle_at(svg, "earth-at-end", m, *turned(-mu, 0, t_end))
    # The circles about the centre of mass, their radii as well as the fitted
    # scale gives them (the rows' 0.01 px over their reach).
    for name, r in (("moon-orbit", 1 - mu), ("earth-orbit", mu)):
        circle_at(svg, name, m, 0, 0)
        c = svg.find(f".//{SVG}circle[@id='{name}']")
        if c is not None:
            want = abs(m.s) * r
            check(near(float(c.get("r")), want, TOLERANCE + want * 0.01 / m.reach),
                  f"'{name}' radius {want:.2f}, found {c.get('r')}")
    check_days(svg, m, places, h, points)
    # Each body named on a line of its day: "Moon: day 0", "Moon and Earth:
    # day 43.50", in its label or, where the plot has no room, in the legend.
    legend = svg.find(f".//{SVG}g[@id='legend']")
    lines = [text_of(t) for g in svg.iter(f"{SVG}g") if g.get("class") == "label"
             for t in g.iter(f"{SVG}text")]
    lines += [] if legend is None else [text_of(t) for t in legend.iter(f"{SVG}text")]
    end_day = f"day {t_end * DAYS_PER_UNIT:.2f}".replace("-", "\u2212")
    for name, day in (("Start", "day 0"), ("Moon", "day 0"), ("Earth", "day 0"),
                      ("Moon", end_day), ("Earth", end_day)):
        check(any(line.endswith(": " + day) and name in line for line in lines),
              f"the labels say {name} on {day}: {lines}")
    check(legend is not None and "Trajectory" in text_of(legend), "a legend")
    check_layout(svg)


def draw(plot, report, out):
    run = subprocess.run([plot, report, "--frame=inertial", "-o", out],
                         capture_output=True, text=True)
    check(run.returncode == 0, f"{report}: status {run.returncode}, {run.stderr}")
    return os.path.exists(out)


def backwards(orbit, work):
    """The report of a run backwards in time, written by selvorin-orbit."""
    report = os.path.join(work, "backwards.txt")
    run = subprocess.run([orbit, *BACKWARDS, "-o", report], capture_output=True, text=True)
    check(run.returncode == 0, f"selvorin-orbit {' '.join(BACKWARDS)}: {run.returncode} {run.stderr}")
    return report


def main(args):
    render = args[0] == "--render"
    orbit, plot, reports = (args[1], args[2], args[3:]) if render else (args[0], args[1], args[2:])
    renderer = renderer_or_skip() if render else None
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "inertial.svg")
        for report in reports + [backwards(orbit, work)]:
            if not draw(plot, report, out):
                continue
            if render:
                check_rendering(renderer, out, os.path.join(work, "inertial.png"))
            else:
                check_inertial(out, read_text(report))
            os.remove(out)
    return summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
