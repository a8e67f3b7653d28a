#!/usr/bin/env python3
"""The picture selvorin-plot draws, checked against the report it came from.

    picture_check.py [--orbit ORBIT] PROGRAM REPORT...   the SVG's content
    picture_check.py --render PROGRAM REPORT             rsvg-convert renders it

Each report is whole (with its summary) or cut short; the first must be
whole. With --orbit, selvorin-orbit also writes the reports of four other
runs (an orbit far from the Earth, Arenstorf's, one of many passes, one
backwards in time about a heavier Moon), and each is checked the same way.

The report is read here on its own (regular expressions, Python floats), and
where each thing must sit is worked out from that: the path's points, one
scale for both axes, the Earth and the Moon at their places and true sizes,
the marks on the trace rows nearest the summary's times, the ticks and the
scale bar, the day ticks along the path and their labels, which pass by the
Earth the perigee is, and, where a pass comes near the Earth, the enlargement
of its surroundings: each pass along the report's rows inside its frame,
labelled with its day, the Earth to scale, the perigee, and the frame in the
plot that shows where it is. Exit status 0 when all hold, 1 when one fails, 77 when
rsvg-convert is missing for --render.
"""
import math
import os
import re
import shutil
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
# The run's constants, read from src/selvorin/constants.hpp (the Moon's
# radius is the picture's own, src/plot/picture.cpp).
MILES_PER_UNIT = CONSTANTS["miles_per_distance_unit"]  # 1 distance unit [miles]
EARTH_RADIUS = CONSTANTS["earth_radius_miles"]     # [miles]
MOON_RADIUS = 1080           # [miles]
TOLERANCE = 0.05             # [px]; coordinates are written with 2 decimals
MOST_PASSES_SHOWN = 4        # in the enlargement, besides the perigee's

# The numbers of the run whose report is being checked: the built-in run's
# until use_run reads those of another from its report.
MU = START = STEP = DAYS_PER_STEP = EVERY = RETURN_AFTER = STEPS = None
BUILT_IN = True


def use_run(text):
    """The run's numbers from its report: the run line (mass fraction,
    start, steps, return search) where it has one, the header's step and
    interval."""
    global MU, START, STEP, DAYS_PER_STEP, EVERY, RETURN_AFTER, STEPS, BUILT_IN
    number = r"(-?[\d.]+(?:e[-+]?\d+)?)"
    line = re.search(r"mass fraction mu = " + number + r", start \(x, y, vx, vy\) = \(" +
                     number + ", " + number + ", " + number + ", " + number + r"\), (\d+) steps, "
                     r"return search after step (\d+)", text)
    BUILT_IN = line is None
    if BUILT_IN:
        MU, START = CONSTANTS["earth_moon_mu"], (CONSTANTS["start_x"], CONSTANTS["start_y"])
        STEPS, RETURN_AFTER = CONSTANTS["steps"], CONSTANTS["return_after"]
    else:
        MU, START = float(line[1]), (float(line[2]), float(line[3]))
        STEPS, RETURN_AFTER = int(line[6]), int(line[7])
    STEP = float(re.search(r"step value = (\S+) time units", text)[1])
    every = re.search(r"values printed out every (\S+) ", text)[1]
    EVERY = 10 if every == "ten" else int(every)
    DAYS_PER_STEP = CONSTANTS["days_per_time_unit"] * STEP  # a step [days]


def shortest(value):
    """A number as the picture names the start: Python's shortest form that
    reads back, "0" for 0.0, with a true minus sign."""
    text = repr(float(value))
    return (text[:-2] if text.endswith(".0") else text).replace("-", "\u2212")


def report_rows(text):
    """(step, x, y) of every whole trace row."""
    row = re.compile(r"^\s*(\d+)\s+(-?\d+\.\d{5})\s+(-?\d+\.\d{5})\s*$")
    lines = text.splitlines()
    if text and not text.endswith("\n"):
        lines = lines[:-1]  # a last line without its end may be cut
    return [(int(m[1]), float(m[2]), float(m[3])) for m in map(row.match, lines) if m]


def report_summary(text):
    """The summary's figures as text: two times, two real times, three miles."""
    times = re.findall(r"normalized time \(1 time unit = 4\.35 days\) :\s+(\S+)", text)
    days = re.findall(r"real time :\s+(\S+) days", text)
    miles = re.findall(r"real distance :\s+(\S+) miles", text)
    if len(times) != 2:
        return None
    return {"perigee": (times[0], days[0], [miles[0], miles[1]]),
            "closest-return": (times[1], days[1], [miles[2]])}


def nearest(rows, time):
    """The row whose step times the run's step is nearest `time`, the earlier
    on a tie."""
    step = float(time) / STEP
    return min(rows, key=lambda r: abs(r[0] - step))


def path_points(svg):
    path = svg.find(f".//{SVG}path[@id='trajectory']")
    if not check(path is not None, "a path with id 'trajectory'"):
        return []
    return [(float(a), float(b)) for a, b in re.findall(r"(-?[\d.]+),(-?[\d.]+)", path.get("d"))]


class Mapping:
    """px = left + s (x - x0), py = top - s (y - y0), fitted on two rows each way.

    The coordinates are rounded to 0.01 px, so the fitted scale is only as
    good as the rows' reach in px allows; far from the rows (a path far out,
    the bodies at the origin) a place is known to `tolerance` of it.
    """

    def __init__(self, rows, points):
        (x0, y0), (px0, py0) = rows[0][1:], points[0]
        far_x = max(range(len(rows)), key=lambda k: abs(rows[k][1] - x0))
        far_y = max(range(len(rows)), key=lambda k: abs(rows[k][2] - y0))
        self.reach_x = abs(points[far_x][0] - px0)  # [px]
        self.reach_y = abs(points[far_y][1] - py0)
        self.sx = (points[far_x][0] - px0) / (rows[far_x][1] - x0)
        self.sy = -(points[far_y][1] - py0) / (rows[far_y][2] - y0)
        self.s = self.sx if self.reach_x >= self.reach_y else self.sy
        self.reach = max(self.reach_x, self.reach_y)
        self.x0, self.y0, self.px0, self.py0 = x0, y0, px0, py0

    def px(self, x):
        return self.px0 + self.s * (x - self.x0)

    def py(self, y):
        return self.py0 - self.s * (y - self.y0)

    def tolerance(self, x, y):
        """How near (x, y) must be drawn to px(x), py(y) [px]."""
        offset = abs(self.px(x) - self.px0) + abs(self.py(y) - self.py0)
        return TOLERANCE + offset * 0.01 / self.reach


def near(a, b, tolerance=TOLERANCE):
    return abs(a - b) <= tolerance


def circle_at(svg, element_id, m, x, y, r=None):
    c = svg.find(f".//{SVG}circle[@id='{element_id}']")
    if not check(c is not None, f"a circle '{element_id}'"):
        return
    tolerance = m.tolerance(x, y)
    check(near(float(c.get("cx")), m.px(x), tolerance) and
          near(float(c.get("cy")), m.py(y), tolerance),
          f"'{element_id}' at ({m.px(x):.2f}, {m.py(y):.2f}), found ({c.get('cx')}, {c.get('cy')})")
    if r is not None:
        check(near(float(c.get("r")), r), f"'{element_id}' radius {r:.2f}, found {c.get('r')}")


def text_of(element):
    return " ".join("".join(element.itertext()).split())


def label_boxes(svg):
    boxes = {}
    for g in svg.iter(f"{SVG}g"):
        if g.get("class") == "label":
            r = g.find(f"{SVG}rect")
            boxes[g.get("id")] = tuple(float(r.get(k)) for k in ("x", "y", "width", "height"))
    return boxes


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def day_label_boxes(svg):
    g = svg.find(f".//{SVG}g[@id='day-labels']")
    rects = [] if g is None else g.findall(f"{SVG}rect")
    texts = [] if g is None else g.findall(f"{SVG}text")
    return {t.text: tuple(float(r.get(k)) for k in ("x", "y", "width", "height"))
            for r, t in zip(rects, texts)}


def check_layout(svg):
    """Labels inside the picture, clear of each other and of the legend."""
    width, height = float(svg.get("width")), float(svg.get("height"))
    boxes = label_boxes(svg)
    boxes.update(day_label_boxes(svg))
    legend = svg.find(f".//{SVG}g[@id='legend']/{SVG}rect")
    panel = tuple(float(legend.get(k)) for k in ("x", "y", "width", "height"))
    check(panel[0] + panel[2] <= width and panel[1] + panel[3] <= height, "legend inside")
    names = sorted(boxes)
    for i, a in enumerate(names):
        box = boxes[a]
        check(box[0] >= 0 and box[1] >= 0 and box[0] + box[2] <= width and
              box[1] + box[3] <= height, f"label {a} inside the picture")
        check(not overlap(box, panel), f"label {a} clear of the legend")
        for b in names[i + 1:]:
            check(not overlap(box, boxes[b]), f"labels {a} and {b} apart")


def segment_distance(p, a, b):
    """From point p to the segment a-b [px]."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2))
    return math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1])


def segments_distance(a, b, c, d):
    """Between the segments a-b and c-d [px]: 0 where they cross."""
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    if side(a, b, c) * side(a, b, d) < 0 and side(c, d, a) * side(c, d, b) < 0:
        return 0.0
    return min(segment_distance(c, a, b), segment_distance(d, a, b),
               segment_distance(a, c, d), segment_distance(b, c, d))


def segment_in_box(a, b, box):
    """Whether any part of a-b lies inside the box (x, y, w, h)."""
    x0, y0, x1, y1 = box[0], box[1], box[0] + box[2], box[1] + box[3]
    if any(x0 < p[0] < x1 and y0 < p[1] < y1 for p in (a, b)):
        return True
    edges = [((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))]
    return any(segments_distance(a, b, c, d) == 0 for c, d in edges)


def circle_in_box(c, r, box):
    nx = max(box[0], min(c[0], box[0] + box[2]))
    ny = max(box[1], min(c[1], box[1] + box[3]))
    return math.hypot(nx - c[0], ny - c[1]) < r


def check_clear(svg):
    """No label box covers the path or a body or a mark, and each pointer from
    a mark to its label crosses nothing on its way: not a body or a mark (but
    those its mark lies in), another label, nor the path (but about the Earth,
    inside the enlargement's frame, which the passes enclose), and runs along
    no axis."""
    points = path_points(svg)
    path = list(zip(points, points[1:]))
    bodies = {}
    for name in ("earth", "moon-ring", "start-mark", "perigee-mark", "closest-return-mark"):
        c = svg.find(f".//{SVG}circle[@id='{name}']")
        if c is not None:
            bodies[name] = ((float(c.get("cx")), float(c.get("cy"))), float(c.get("r")))
    end = svg.find(f".//{SVG}rect[@id='end-mark']")
    if end is not None:
        x, y, w = (float(end.get(k)) for k in ("x", "y", "width"))
        bodies["end-mark"] = ((x + w / 2, y + w / 2), w / 2)
    boxes = label_boxes(svg)
    boxes.update({f"day label {k}": v for k, v in day_label_boxes(svg).items()})
    for name, box in boxes.items():
        inner = (box[0] + 0.5, box[1] + 0.5, box[2] - 1, box[3] - 1)  # the coordinates' rounding
        hit = next((k for k, (a, b) in enumerate(path) if segment_in_box(a, b, inner)), None)
        check(hit is None, f"label {name} clear of the path (it covers segment {hit})")
        for body, (c, r) in bodies.items():
            check(not circle_in_box(c, r, inner), f"label {name} clear of {body}")
    # The axes at 0, drawn darker than the other grid lines.
    axes = [((float(l.get("x1")), float(l.get("y1"))), (float(l.get("x2")), float(l.get("y2"))))
            for l in svg.iter(f"{SVG}line") if l.get("stroke") == "#b8c0cc"]
    for l in svg.findall(f"{SVG}line"):
        if l.get("stroke") != "#707070":
            continue
        a = (float(l.get("x1")), float(l.get("y1")))
        b = (float(l.get("x2")), float(l.get("y2")))
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        if length <= 4:
            continue
        # From 3 px past its mark's edge to 1 px before its label.
        u = ((b[0] - a[0]) / length, (b[1] - a[1]) / length)
        a = (a[0] + 3 * u[0], a[1] + 3 * u[1])
        b = (b[0] - u[0], b[1] - u[1])
        where = f"the pointer from ({l.get('x1')}, {l.get('y1')})"
        start = (float(l.get("x1")), float(l.get("y1")))
        marker = svg.find(f".//{SVG}rect[@id='inset-marker']")
        enclosed = marker is not None and circle_in_box(
            start, 1, tuple(float(marker.get(k)) for k in ("x", "y", "width", "height")))
        if not enclosed:
            check(all(segments_distance(a, b, c, d) > 1 for c, d in path),
                  f"{where} clear of the path")
        for body, (c, r) in bodies.items():
            if math.hypot(start[0] - c[0], start[1] - c[1]) > r + 1:
                check(segment_distance(c, a, b) > r + 1, f"{where} clear of {body}")
        for name, box in boxes.items():
            check(not segment_in_box(a, b, box), f"{where} clear of label {name}")
        # It may cross an axis, not run along one (8 px at most within 1 px).
        steps = int(math.hypot(b[0] - a[0], b[1] - a[1]))
        along = sum(1 for t in range(steps + 1)
                    if any(segment_distance((a[0] + t * u[0], a[1] + t * u[1]), c, d) <= 1
                           for c, d in axes))
        check(along <= 8, f"{where} not along an axis ({along} px on one)")


def check_axes(svg, m):
    xs = [t for t in svg.iter(f"{SVG}text") if t.get("class") == "x-tick-label"]
    ys = [t for t in svg.iter(f"{SVG}text") if t.get("class") == "y-tick-label"]
    check(len(xs) >= 4 and len(ys) >= 3, "ticks on both axes")
    value = lambda t: float(t.text.replace("\u2212", "-"))
    for t in xs:
        check(near(float(t.get("x")), m.px(value(t)), m.tolerance(value(t), m.y0)),
              f"x tick {t.text} at {m.px(value(t)):.2f}")
    # Neighbouring x labels apart: a digit is about 0.64 em, 13 px a label.
    centres = sorted(float(t.get("x")) for t in xs)
    room = 0.64 * 13 * max(len(t.text) for t in xs) + 4
    check(all(b - a >= room for a, b in zip(centres, centres[1:])),
          f"x tick labels {room:.0f} px apart at least: {[t.text for t in xs]}")
    title = [t for t in svg.iter(f"{SVG}text") if t.get("class") == "axis-title"][-1]
    check(float(title.get("x")) >= 12, f"the y title inside the picture, at x = {title.get('x')}")
    for t in ys:
        # The baseline stands a little below the tick's line.
        check(near(float(t.get("y")), m.py(value(t)), 6 + m.tolerance(m.x0, value(t))),
              f"y tick {t.text} by {m.py(value(t)):.2f}")
    bar = svg.find(f".//{SVG}rect[@id='scale-bar']")
    scale = svg.find(f".//{SVG}g[@id='scale']")
    if check(bar is not None and scale is not None, "a scale bar"):
        # "1,000" or, far out, "5e157".
        numbers = [float(t.text.replace(",", "")) for t in scale.iter(f"{SVG}text")
                   if re.fullmatch(r"[\d,]+|\d(\.\d+)?e\d+", t.text or "")]
        miles = max(numbers)
        check(near(float(bar.get("width")), m.s * miles / MILES_PER_UNIT),
              f"scale bar of {miles:g} miles is {m.s * miles / MILES_PER_UNIT:.2f} px")
        check("miles" in text_of(scale), "the scale bar says miles")


def check_marks(svg, m, rows, summary):
    for name, (time, days, miles) in summary.items():
        _, x, y = nearest(rows, time)
        circle_at(svg, f"{name}-mark", m, x, y)
        label = svg.find(f".//{SVG}g[@id='{name}-label']")
        check(label is not None or not BUILT_IN, f"a label for {name}")
        # Where a crowded plot leaves its label no room, or room for its
        # first line, the legend gives its figures; the built-in run's
        # picture has room for all.
        words = "" if label is None else text_of(label)
        if not BUILT_IN:
            words += " " + text_of(svg.find(f".//{SVG}g[@id='legend']"))
        check(f"{days} days" in words, f"{name} label gives {days} days: {words}")
        for figure in miles:
            check(f"{figure} miles" in words, f"{name} label gives {figure} miles: {words}")


def minus(text):
    """The picture's true minus sign for Python's hyphen."""
    return text.replace("-", "\u2212")


def on_day(rows, day):
    """(x, y) on day `day` (below 0 for a run backwards in time), along the
    chord between the rows about it; the start is step 0. None past the last
    row."""
    step = day / DAYS_PER_STEP
    before = (0, *START)
    for row in rows:
        if row[0] >= step:
            f = (step - before[0]) / (row[0] - before[0])
            return (before[1] + f * (row[1] - before[1]), before[2] + f * (row[2] - before[2]))
        before = row
    return None


def tick_series():
    """1, 2, 5, 10, 20, 50, ... days."""
    power = 1
    while True:
        for k in (1, 2, 5):
            yield k * power
        power *= 10


def check_days(svg, m, rows):
    """A tick across the path every whole day, or every 2, 5, 10, ... days,
    the fewest days apart that leave the ticks 24 px apart on average along
    the path; a label by every fifth where there is room for it (by each in
    the built-in run's picture)."""
    ticks = {int(t.get("data-day")): t for t in svg.iter(f"{SVG}line")
             if t.get("class") == "day-tick"}
    points = path_points(svg)
    length = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))
    last = abs(rows[-1][0] * DAYS_PER_STEP)
    sign = 1 if DAYS_PER_STEP > 0 else -1
    every = next(n for n in tick_series() if last / n * 24 <= length)
    legend = text_of(svg.find(f".//{SVG}g[@id='legend']"))
    said = "a tick every day" if every == 1 else f"a tick every {every} days"
    check(said in legend, f"the legend says {said!r}")
    days = int(last // every) * every
    check(sorted(ticks, key=abs) == [sign * d for d in range(every, days + 1, every)],
          f"day ticks {every} to {days}, {every} apart: {sorted(ticks)}")
    labels = {int(t.get("data-day")): t for t in svg.iter(f"{SVG}text")
              if t.get("class") == "day-label"}
    fifths = [sign * d for d in range(5 * every, days + 1, 5 * every)]
    check(set(labels) <= set(fifths) and (not BUILT_IN or sorted(labels, key=abs) == fifths),
          f"day labels every {5 * every} days: {sorted(labels)}")
    boxes = day_label_boxes(svg)
    for day, t in ticks.items():
        if on_day(rows, day) is None:  # past the last row: told above
            continue
        x, y = on_day(rows, day)
        x1, y1, x2, y2 = (float(t.get(k)) for k in ("x1", "y1", "x2", "y2"))
        check(near((x1 + x2) / 2, m.px(x), 0.1) and near((y1 + y2) / 2, m.py(y), 0.1),
              f"day {day} tick at ({m.px(x):.2f}, {m.py(y):.2f})")
        check(3 <= math.hypot(x2 - x1, y2 - y1) <= 16, f"day {day} tick is a short tick")
        if day in labels:
            check(labels[day].text == minus(f"day {day}"), f"day {day} labelled: {labels[day].text}")
            bx, by, bw, bh = boxes.get(minus(f"day {day}"), (0, 0, 0, 0))
            tx, ty = float(labels[day].get("x")), float(labels[day].get("y"))
            check(bx <= tx <= bx + bw and by <= ty <= by + bh, f"day {day} text in its box")
            gap = math.hypot(max(bx - m.px(x), 0, m.px(x) - bx - bw),
                             max(by - m.py(y), 0, m.py(y) - by - bh))
            check(gap <= 30, f"day {day} label within 30 px of its tick: {gap:.1f}")


def passes_text(rows, perigee_time):
    """Which pass by the Earth the perigee is, as the label should say it."""
    passes = [rows[k][0] for k in pass_rows(rows)]
    if len(passes) < 2:  # one pass or none: the label tells of no passes
        return None
    which = min(range(len(passes)), key=lambda k: abs(passes[k] - float(perigee_time) / STEP))
    if len(passes) > MOST_PASSES_SHOWN:  # their days are the legend's
        return f"pass {which + 1} of {len(passes)} by the Earth"
    days = minus(", ".join(f"{p * DAYS_PER_STEP:.1f}" for p in passes))
    return f"pass {which + 1} of {len(passes)} by the Earth, on days {days}"


EARTH_R = EARTH_RADIUS / MILES_PER_UNIT  # [distance units]


def pass_rows(rows):
    """Indices of the passes by the Earth: rows nearer than the one before and
    no farther than the one after, within ten Earth radii (the enlargement's
    reach); the farther minima are no passes."""
    d = [math.hypot(x + MU, y) for _, x, y in rows]
    return [k for k in range(1, len(rows) - 1)
            if d[k] < d[k - 1] and d[k] <= d[k + 1] and d[k] <= 10 * EARTH_R]


def pass_step(rows, k):
    """When pass k is closest [steps]: the vertex of the parabola through the
    squared distances of rows k-1, k, k+1 (evenly spaced in time)."""
    a, b, c = (((rows[j][1] + MU) ** 2 + rows[j][2] ** 2) for j in (k - 1, k, k + 1))
    offset = max(-0.5, min(0.5, (a - c) / (2 * (a - 2 * b + c))))
    return rows[k][0] + offset * (rows[k + 1][0] - rows[k][0])


def on_segment(p, a, b):
    """Distance of p from the segment a-b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2))
    return math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1])


def nearest_pass(rows, passes, summary):
    """The pass whose row is nearest the perigee's time."""
    step = float(summary["perigee"][0]) / STEP
    return min(passes, key=lambda j: abs(rows[j][0] - step))


def check_inset(svg, m, rows, summary):
    """The enlargement near the Earth, where a pass comes within 10 Earth radii."""
    passes = pass_rows(rows)
    closest = min((math.hypot(rows[k][1] + MU, rows[k][2]) for k in passes), default=math.inf)
    inset = svg.find(f".//{SVG}g[@id='inset']")
    # How near a pass must come: the picture says it.
    within = float(svg.get("data-enlarge-within"))
    check(EARTH_R < within < 100 * EARTH_R, f"an enlargement within {within / EARTH_R:.1f} Earth radii")
    if closest > within:
        check(inset is None and svg.find(f".//{SVG}rect[@id='inset-marker']") is None,
              "no enlargement where no pass comes near the Earth")
        return
    if not check(inset is not None, "an enlargement near the Earth"):
        return
    frame = inset.find(f"{SVG}rect[@id='inset-frame']")
    earth = inset.find(f"{SVG}circle[@id='inset-earth']")
    if not check(frame is not None and earth is not None, "the enlargement's frame and Earth"):
        return
    fx, fy, fw, fh = (float(frame.get(k)) for k in ("x", "y", "width", "height"))
    check(near(fw, fh), "the enlargement is square")
    # What it shows, as the picture says: a square about the Earth that holds
    # the Earth and the nearest pass with room about them.
    xmin, xmax, ymin, ymax = (float(v) for v in inset.get("data-region").split())
    reach = (xmax - xmin) / 2
    check(abs((xmin + xmax) / 2 + MU) <= 1e-9 * reach and abs(ymin + ymax) <= 1e-9 * reach and
          abs((ymax - ymin) / 2 - reach) <= 1e-9 * reach,
          f"the enlargement's region a square about the Earth: {xmin} {xmax} {ymin} {ymax}")
    check(reach >= 1.5 * closest and reach >= 1.5 * EARTH_R,
          f"the enlargement reaches past the nearest pass: {reach / EARTH_R:.2f} Earth radii")
    k = fw / (2 * reach)
    ex, ey = fx + fw / 2, fy + fh / 2
    check(near(float(earth.get("cx")), ex) and near(float(earth.get("cy")), ey) and
          near(float(earth.get("r")), k * EARTH_R),
          f"the Earth to scale at the centre of the enlargement, r = {k * EARTH_R:.2f}")
    ipx = lambda x: ex + k * (x + MU)
    ipy = lambda y: ey - k * y
    inside = lambda x, y: abs(x + MU) <= reach and abs(y) <= reach
    heading = text_of(inset.find(f"{SVG}text[@id='inset-heading']"))
    zoom = k / m.s
    check(f"enlarged {zoom:.{1 if zoom < 10 else 0}f} times" in heading,
          f"the zoom {zoom:.1f}: {heading}")
    # The frame in the plot shows where: 2 reach wide about the Earth.
    marker = svg.find(f".//{SVG}rect[@id='inset-marker']")
    if check(marker is not None, "the enlargement's frame in the plot"):
        mx, my, mw, mh = (float(marker.get(a)) for a in ("x", "y", "width", "height"))
        check(near(mx, m.px(-MU - reach), 0.1) and near(my, m.py(reach), 0.1) and
              near(mw, 2 * reach * m.s, 0.1) and near(mh, 2 * reach * m.s, 0.1),
              f"the frame in the plot at ({m.px(-MU - reach):.2f}, {m.py(reach):.2f}), "
              f"{2 * reach * m.s:.2f} px, found ({mx}, {my}), {mw} x {mh}")
    # The square lies below the plot and its x title, clear of the legend: it
    # covers no part of the path.
    title_y = max(float(t.get("y")) for t in svg.iter(f"{SVG}text")
                  if t.get("class") == "axis-title")
    check(fy > title_y and fy > max(p[1] for p in path_points(svg)),
          "the enlargement below the plot")
    legend = svg.find(f".//{SVG}g[@id='legend']/{SVG}rect")
    panel = tuple(float(legend.get(a)) for a in ("x", "y", "width", "height"))
    check(not overlap((fx, fy, fw, fh), panel), "the enlargement clear of the legend")
    check(fx + fw <= float(svg.get("width")) and fy + fh <= float(svg.get("height")),
          "the enlargement inside the picture")
    # The passes shown: the first few and the perigee's, each inside the
    # square; where some near enough are not, the legend gives every pass's day.
    numbers = sorted(int(p.get("id").split("-")[-1]) for p in inset.iter(f"{SVG}path")
                     if (p.get("id") or "").startswith("inset-pass-"))
    perigee_pass = None if summary is None else nearest_pass(rows, passes, summary)
    shown = [passes[n - 1] for n in numbers if 1 <= n <= len(passes)]
    check(len(shown) == len(numbers) and
          all(inside(rows[j][1], rows[j][2]) and
              (passes.index(j) < MOST_PASSES_SHOWN or j == perigee_pass) for j in shown),
          f"the enlargement shows the first {MOST_PASSES_SHOWN} passes at most and the perigee's, "
          f"each near the Earth: {numbers}")
    near_passes = [j for j in passes if inside(rows[j][1], rows[j][2])]
    if len(shown) < len(near_passes):
        legend = text_of(svg.find(f".//{SVG}g[@id='legend']"))
        days = minus(", ".join(f"{rows[j][0] * DAYS_PER_STEP:.1f}" for j in passes[:24]))
        check(f"{len(passes)} passes by the Earth, on days {days}" in legend,
              f"the legend gives the days of all {len(passes)} passes: {legend}")
    # Each pass shown: a path along the chords between the report's rows,
    # inside the square; every row inside the square from halfway after the
    # pass before it to halfway to the next is a point of one.
    chords = [((ipx(a[1]), ipy(a[2])), (ipx(b[1]), ipy(b[2]))) for a, b in zip(rows, rows[1:])]
    points = []
    for j in shown:
        n = passes.index(j) + 1
        path = inset.find(f"{SVG}path[@id='inset-pass-{n}']")
        if not check(path is not None, f"a path for pass {n}"):
            continue
        ps = [(float(a), float(b)) for a, b in re.findall(r"(-?[\d.]+),(-?[\d.]+)", path.get("d"))]
        check(len(ps) >= 2, f"pass {n}'s path is not empty")
        for p in ps:
            check(fx - TOLERANCE <= p[0] <= fx + fw + TOLERANCE and
                  fy - TOLERANCE <= p[1] <= fy + fh + TOLERANCE,
                  f"pass {n}: ({p[0]}, {p[1]}) inside the enlargement's frame")
            check(min(on_segment(p, a, b) for a, b in chords) <= 0.1,
                  f"pass {n}: ({p[0]}, {p[1]}) on the path between the report's rows")
        points += ps
        # "pass 1, day 6.36": when the pass is closest by the rows about it.
        is_perigee = summary is not None and nearest_pass(rows, passes, summary) == j
        days = pass_step(rows, j) * DAYS_PER_STEP
        # Its lines, in its own label or in that of an earlier pass on its track.
        words = " ".join(text_of(t) for t in inset.iter(f"{SVG}text") if t.get("data-pass") == str(n))
        said = minus(f"pass {n}, day {days:.2f}")
        check(said in words, f"pass {n} labelled {said!r}: {words}")
        check(is_perigee == ("perigee" in words), f"pass {n}: the perigee is told: {words}")
    for j in shown:
        i = passes.index(j)
        first = 0 if i == 0 else (passes[i - 1] + j) // 2
        last = len(rows) - 1 if i + 1 == len(passes) else (j + passes[i + 1]) // 2
        for _, x, y in rows[first:last + 1]:
            if inside(x, y):
                check(any(near(px, ipx(x)) and near(py, ipy(y)) for px, py in points),
                      f"the row at ({x}, {y}) drawn in the enlargement")
    boxes = {g.get("id"): tuple(float(g.find(f"{SVG}rect").get(a))
                                for a in ("x", "y", "width", "height"))
             for g in inset.findall(f"{SVG}g") if g.get("class") == "inset-label"}
    check(1 <= len(boxes) <= len(shown), f"labels for the {len(shown)} passes shown")
    for a, box in boxes.items():
        check(fx <= box[0] and fy <= box[1] and box[0] + box[2] <= fx + fw and
              box[1] + box[3] <= fy + fh, f"{a} inside the enlargement")
        for b, other in boxes.items():
            check(a >= b or not overlap(box, other), f"{a} and {b} apart")
    mark = inset.find(f"{SVG}circle[@id='inset-perigee-mark']")
    if summary is None:
        check(mark is None, "no perigee in the enlargement when cut short")
    else:
        _, x, y = nearest(rows, summary["perigee"][0])
        check(mark is not None and near(float(mark.get("cx")), ipx(x)) and
              near(float(mark.get("cy")), ipy(y)), f"the perigee at ({ipx(x):.2f}, {ipy(y):.2f})")


def check_words(svg, rows, whole):
    """The title inside the picture, and the run's own numbers in the
    subtitle and the legend."""
    title = next(t for t in svg.iter(f"{SVG}text") if t.get("class") == "title")
    # DejaVu Sans Bold averages well over 0.55 em a character.
    check(float(title.get("x")) + 0.55 * 26 * len(title.text) <= float(svg.get("width")),
          f"the title inside the picture, {svg.get('width')} px wide")
    subtitle = text_of(next(t for t in svg.iter(f"{SVG}text") if t.get("class") == "subtitle"))
    over = f"over {abs(rows[-1][0] * DAYS_PER_STEP):.2f} days" + (" back in time" if STEP < 0 else "")
    check(over in subtitle, f"the run's days, {over!r}: {subtitle}")
    legend = text_of(svg.find(f".//{SVG}g[@id='legend']"))
    said = [f"x = {shortest(START[0])}, y = {shortest(START[1])} at time 0",
            f"one every {EVERY * abs(DAYS_PER_STEP):g} days"]
    if whole:
        said.append(f"nearest the start after the first {RETURN_AFTER * abs(DAYS_PER_STEP):.2f} days")
    for words in said:
        check(words in legend, f"the legend says {words!r}: {legend}")


def check_picture(svg_path, text, whole):
    svg = ET.parse(svg_path).getroot()
    check(svg.tag == f"{SVG}svg", "an svg document")
    use_run(text)
    rows = report_rows(text)
    points = path_points(svg)
    if not check(len(points) == len(rows), f"{len(rows)} path points, found {len(points)}"):
        return
    m = Mapping(rows, points)
    check(abs(m.sx - m.sy) <= abs(m.s) * max(1e-4, 0.01 / m.reach_x + 0.01 / m.reach_y),
          f"one scale on both axes: {m.sx} and {m.sy}")
    for (step, x, y), (px, py) in zip(rows, points):
        check(near(px, m.px(x)) and near(py, m.py(y)), f"row {step} at its place on the path")
    circle_at(svg, "earth", m, -MU, 0, m.s * EARTH_RADIUS / MILES_PER_UNIT)
    circle_at(svg, "moon", m, 1 - MU, 0, m.s * MOON_RADIUS / MILES_PER_UNIT)
    circle_at(svg, "start-mark", m, *START)
    check_axes(svg, m)
    check_days(svg, m, rows)
    titles = [t for t in svg.iter(f"{SVG}text") if t.get("class") == "title"]
    check(len(titles) == 1 and titles[0].text, "a title")
    legend = svg.find(f".//{SVG}g[@id='legend']")
    check(legend is not None and "Trajectory" in text_of(legend), "a legend")
    summary = report_summary(text)
    if whole:
        check(summary is not None, "the whole report has its summary")
        check_marks(svg, m, rows, summary)
        label = svg.find(f".//{SVG}g[@id='perigee-label']")
        expected = passes_text(rows, summary["perigee"][0])
        lines = [] if label is None else [text_of(t) for t in label.iter(f"{SVG}text")]
        # Or, where it has no room in full, the legend.
        if not BUILT_IN:
            lines.append(text_of(svg.find(f".//{SVG}g[@id='legend']")))
        if expected is None:
            check(not any(" by the Earth" in line for line in lines[:3]),
                  f"the perigee label tells of no passes: {lines[:3]!r}")
        else:
            check(expected in " ".join(lines), f"the perigee label says {expected!r}")
    else:
        check(svg.find(f".//{SVG}circle[@id='perigee-mark']") is None, "no perigee when cut")
        check("cut short" in text_of(svg), "the picture says the report is cut short")
    check_inset(svg, m, rows, summary if whole else None)
    check_words(svg, rows, whole)
    check_layout(svg)
    check_clear(svg)


def draw(program, report, out):
    run = subprocess.run([program, report, "-o", out], capture_output=True, text=True)
    check(run.returncode == 0, f"{report}: status {run.returncode}, {run.stderr}")
    return run.stderr


def read_text(path):
    with open(path, newline="") as f:
        return f.read()


def content(program, whole, others, work):
    out = os.path.join(work, "whole.svg")
    stderr = draw(program, whole, out)
    check(stderr == "", f"no warning for the whole report: {stderr}")
    if os.path.exists(out):
        check_picture(out, read_text(whole), True)
    # A report whose name is not well-formed UTF-8 still gives a well-formed
    # document, the name's good characters kept and each bad byte shown as "?",
    # where a file name is bytes that can be other than UTF-8 (not under
    # Node.js, which takes names as strings, nor on Windows, whose names are
    # UTF-16: the build says so in SELVORIN_UTF8_NAMES).
    if not os.environ.get("SELVORIN_UTF8_NAMES"):
        names = [
            (b"r\xe9port.txt", "r?port.txt", "Latin-1"),
            (b"orbit\xed\xa0\x80.txt", "orbit???.txt", "a surrogate"),
            (b"orbit\xe0\x80\x80.txt", "orbit???.txt", "an overlong form"),
            (b"orbit\xf4\x90\x80\x80.txt", "orbit????.txt", "above U+10FFFF"),
            (b"orbit\xef\xbf\xbe.txt", "orbit?.txt", "U+FFFE, which XML forbids"),
            (b"\xc3\xa9t\xc3\xa9 <&>.txt", "\u00e9t\u00e9 <&>.txt", "UTF-8 and markup"),
        ]
        for name, shown, kind in names:
            odd = os.path.join(work.encode(), name)
            shutil.copyfile(whole, odd)
            out = os.path.join(work, "odd.svg")
            run = subprocess.run([program, odd, "-o", out], capture_output=True)
            check(run.returncode == 0, f"a report named with {kind}: status {run.returncode}")
            try:
                title = ET.parse(out).getroot().find(f"{SVG}title").text
                check(title.endswith("from " + shown), f"a report named with {kind}: {title}")
            except (ET.ParseError, OSError, AttributeError) as error:
                check(False, f"a report named with {kind}: {error}")
            os.remove(odd)
    # Reports cut short, among them some far out, and whole ones of other runs.
    for report in others:
        first = len(failures)
        text = read_text(report)
        is_whole = report_summary(text) is not None
        out = os.path.join(work, "other.svg")
        stderr = draw(program, report, out)
        if is_whole:
            check(stderr == "", f"no warning for a whole report: {stderr}")
        else:
            check("warning" in stderr and "cut short" in stderr, f"a warning: {stderr}")
        if os.path.exists(out):
            check_picture(out, text, is_whole)
            # Tick labels stay short however far out the rows are.
            labels = [t.text for t in ET.parse(out).getroot().iter(f"{SVG}text")
                      if t.get("class") in ("x-tick-label", "y-tick-label")]
            check(max(map(len, labels)) <= 9, f"short tick labels, found {max(labels, key=len)}")
            os.remove(out)
        failures[first:] = [f"{os.path.basename(report)}: {f}" for f in failures[first:]]


# Runs of other kinds, as selvorin-orbit's options: (report name, options).
OTHER_RUNS = [
    ("far_from_the_earth.txt", ["--start", "2.5,0,0,-1.868"]),
    ("arenstorf.txt", ["--system", "earth-moon", "--mu", "0.012277471", "--start", "0.994,0,0,-2.00158510637908252240537862224",
                       "--step", "0.000170652165601579625588917206249", "--steps", "100000",
                       "--every", "100", "--return-after", "50000"]),
    ("many_passes.txt", ["--start", "0.4,0,0,0.1"]),
    ("backwards.txt", ["--system", "earth-moon", "--on-impact", "continue", "--mu", "0.1", "--start", "0.5,0.3,-0.2,0.4", "--step", "-0.002",
                       "--steps", "1500", "--every", "7", "--return-after", "300"]),
]


FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testdata", "plot")


def other_runs(orbit, work):
    """The reports selvorin-orbit writes of the other runs; where the layout's
    tests keep one as a fixture, the same bytes."""
    reports = []
    for name, options in OTHER_RUNS:
        report = os.path.join(work, name)
        run = subprocess.run([orbit, *options, "-o", report], capture_output=True, text=True)
        if not check(run.returncode == 0, f"selvorin-orbit {' '.join(options)}: {run.stderr}"):
            continue
        reports.append(report)
        fixture = os.path.join(FIXTURES, name)
        if os.path.exists(fixture):
            with open(fixture, "rb") as kept, open(report, "rb") as made:
                check(kept.read() == made.read(), f"testdata/plot/{name} is what selvorin-orbit writes")
    return reports


def render(program, whole, work):
    renderer = renderer_or_skip()
    svg, png = os.path.join(work, "p.svg"), os.path.join(work, "p.png")
    draw(program, whole, svg)
    check_rendering(renderer, svg, png)


def main(args):
    with tempfile.TemporaryDirectory() as work:
        if args[0] == "--render":
            render(args[1], args[2], work)
        elif args[0] == "--orbit":
            content(args[2], args[3], args[4:] + other_runs(args[1], work), work)
        else:
            content(args[0], args[1], args[2:], work)
    return summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
