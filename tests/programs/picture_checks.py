"""What the checks of the pictures share: the record of failed expectations,
and an SVG rendered to PNG with rsvg-convert, the PNG's size checked against
the SVG's own."""

import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def renderer_or_skip():
    """rsvg-convert, or the end of the test as skipped (status 77)."""
    renderer = shutil.which("rsvg-convert")
    if renderer is None:
        print("rsvg-convert not found (Debian: librsvg2-bin): not rendered")
        sys.exit(77)
    return renderer


def check_rendering(renderer, svg, png):
    """svg rendered to png without complaint, at the size the SVG gives."""
    run = subprocess.run([renderer, svg, "-o", png], capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", f"rsvg-convert: {run.returncode} {run.stderr}")
    if not check(os.path.exists(png), "a PNG comes out"):
        return
    with open(png, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "a PNG comes out")
    root = ET.parse(svg).getroot()
    size = (int(float(root.get("width"))), int(float(root.get("height"))))
    got = (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big"))
    check(abs(got[0] - size[0]) <= 1 and abs(got[1] - size[1]) <= 1, f"PNG of {size}, got {got}")


def summary():
    """The failures (the first 20) and the test's exit status."""
    for what in failures[:20]:
        print("FAIL:", what)
    print(f"{len(failures)} failed" if failures else "all checks hold")
    return 1 if failures else 0
