#!/usr/bin/env python3
"""The pictures as PNG and PDF, from both programs.

    picture_formats_check.py with|without SELVORIN-PLOT SELVORIN-ACCURACY REPORT

"with": the build renders. The PNG is twice the SVG's size, and dark where
the SVG's trajectory runs; the PDF is a page of the SVG's size in points,
drawn without images, and rasterised by pdftoppm it is the PNG's picture.
"without": a PNG or PDF name is refused (status 1) with the package named,
and SVG is written as before.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_checks import check, summary  # noqa: E402

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == SIGNATURE, f"{path} is not a PNG"
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def read_png(path):
    """An 8-bit RGB or RGBA PNG as (width, height, rows of RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == SIGNATURE, f"{path} is not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        if kind == b"IHDR":
            header = data[pos + 8:pos + 8 + length]
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    assert depth == 8 and colour in (2, 6) and interlace == 0, f"{path}: {header.hex()}"
    n = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * n
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind in (1, 3, 4):
            up, out = previous, line
            for i in range(stride):
                left = out[i - n] if i >= n else 0
                if kind == 1:
                    out[i] = (out[i] + left) & 255
                elif kind == 3:
                    out[i] = (out[i] + ((left + up[i]) >> 1)) & 255
                else:
                    corner = up[i - n] if i >= n else 0
                    b = up[i]
                    pa, pb, pc = abs(b - corner), abs(left - corner), abs(left + b - 2 * corner)
                    out[i] = (out[i] + (left if pa <= pb and pa <= pc else b if pb <= pc
                                        else corner)) & 255
        previous = bytes(line)
        rows.append(previous if n == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return width, height, rows


def read_ppm(path):
    """A binary PPM (P6, as pdftoppm writes) as (width, height, rows of RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    assert fields[0] == b"P6" and fields[3] == b"255", f"{path}: not an 8-bit PPM"
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    return width, height, [pixels[y * 3 * width:(y + 1) * 3 * width] for y in range(height)]


def pixel(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


def svg_size(path):
    root = ET.parse(path).getroot()
    return float(root.get("width")), float(root.get("height"))


def trajectory_points(svg):
    """The points of the path drawn as the trajectory, in SVG pixels."""
    root = ET.parse(svg).getroot()
    for element in root.iter():
        if element.get("id") == "trajectory":
            numbers = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", element.get("d"))]
            return list(zip(numbers[0::2], numbers[1::2]))
    return []


def dark_near(rows, x, y):
    """A pixel within 2 of (x, y) far darker than the light background."""
    for yy in range(max(0, y - 2), min(len(rows), y + 3)):
        for xx in range(max(0, x - 2), min(len(rows[0]) // 3, x + 3)):
            if sum(pixel(rows, xx, yy)) < 450:
                return True
    return False


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True)


def check_png_size(png, svg, what):
    """png: twice svg's size, at least 1000 pixels wide."""
    width, height = png_size(png)
    want = svg_size(svg)
    check(width >= 1000, f"{what}: {width} px wide, at least 1000")
    check(abs(width - 2 * want[0]) <= 1 and abs(height - 2 * want[1]) <= 1,
          f"{what}: {width}x{height}, twice the SVG's {want}")


def check_path_drawn(rows, points, scale, what):
    on_path = sum(dark_near(rows, round(x * scale), round(y * scale)) for x, y in points)
    check(points and on_path >= 0.95 * len(points),
          f"{what}: dark at {on_path} of the trajectory's {len(points)} points")


def with_renderer(plot, accuracy, report, work):
    shutil.copy(report, os.path.join(work, "selvorin.txt"))
    for args in ([plot, "-o", "orbit.svg"], [plot, "-o", "orbit.png"], [plot, "-o", "orbit.pdf"],
                 [accuracy, "--picture", "accuracy.svg"], [accuracy, "--picture", "accuracy.png"],
                 [accuracy, "--svg", "accuracy.pdf"]):
        result = run(args, work)
        check(result.returncode == 0, f"{' '.join(args[1:])}: status {result.returncode} "
                                      f"{result.stderr.decode()}")
    path = lambda name: os.path.join(work, name)  # noqa: E731

    check_png_size(path("orbit.png"), path("orbit.svg"), "orbit.png")
    check_png_size(path("accuracy.png"), path("accuracy.svg"), "accuracy.png")
    # Not blank where the path runs, light in the corner.
    png_width, png_height, rows = read_png(path("orbit.png"))
    points = trajectory_points(path("orbit.svg"))
    check_path_drawn(rows, points, 2.0, "orbit.png")
    check(sum(pixel(rows, 2, 2)) > 700, f"orbit.png: the corner is light, {pixel(rows, 2, 2)}")

    # A PNG that cannot be written: status 4 and the reason, as for an SVG.
    failed = run([plot, "-o", "no-folder/orbit.png"], work)
    check(failed.returncode == 4 and b"cannot write the picture no-folder/orbit.png: No such file"
          in failed.stderr, f"-o no-folder/orbit.png: {failed.returncode} {failed.stderr}")

    # -o - with --format: the same bytes on standard output.
    piped = run([plot, "-o", "-", "--format", "png"], work)
    with open(path("orbit.png"), "rb") as f:
        check(piped.returncode == 0 and piped.stdout == f.read(), "--format png -o -: the PNG")

    # The PDFs: one page of the SVG's size in points (3/4 of a pixel), no
    # images in it, and the same picture as the PNG when rasterised.
    for name, svg in (("orbit.pdf", "orbit.svg"), ("accuracy.pdf", "accuracy.svg")):
        with open(path(name), "rb") as f:
            check(f.read(5) == b"%PDF-", f"{name}: a PDF")
        if shutil.which("pdfinfo"):
            info = run(["pdfinfo", name], work).stdout.decode()
            size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
            want = svg_size(path(svg))
            check(size and abs(float(size.group(1)) - 0.75 * want[0]) < 0.5 and
                  abs(float(size.group(2)) - 0.75 * want[1]) < 0.5,
                  f"{name}: page {size and size.groups()}, 3/4 of {want}")
            check(re.search(r"Pages:\s+1\n", info), f"{name}: one page")
        if shutil.which("pdfimages"):
            listed = run(["pdfimages", "-list", name], work).stdout.decode().splitlines()
            check(len(listed) == 2, f"{name}: vectors, no images: {listed[2:4]}")
    if shutil.which("pdftoppm"):
        # 192 dots per inch: 2 dots per SVG pixel, as the PNG.
        made = run(["pdftoppm", "-r", "192", "-singlefile", "orbit.pdf", "from-pdf"], work)
        check(made.returncode == 0, f"pdftoppm: {made.stderr.decode()}")
        if made.returncode == 0:
            width, height, pdf_rows = read_ppm(path("from-pdf.ppm"))
            check(abs(width - png_width) <= 2 and abs(height - png_height) <= 2,
                  f"orbit.pdf rasterised: {width}x{height} against {png_width}x{png_height}")
            check_path_drawn(pdf_rows, points, 2.0, "orbit.pdf rasterised")
            # Pixel by pixel (every 4th), the two rasters differ only at edges.
            differ = total = 0
            for y in range(0, min(height, png_height), 4):
                for x in range(0, min(width, png_width), 4):
                    total += 1
                    differ += sum(abs(a - b) for a, b in
                                  zip(pixel(rows, x, y), pixel(pdf_rows, x, y))) > 96
            check(differ < 0.02 * total, f"orbit.pdf and orbit.png differ at {differ} of {total}")


def without_renderer(plot, accuracy, report, work):
    shutil.copy(report, os.path.join(work, "selvorin.txt"))
    for args in ([plot, "-o", "orbit.png"], [plot, "-o", "orbit.PDF"], [plot, "--format", "png"],
                 [accuracy, "--picture", "accuracy.png"], [accuracy, "--svg", "accuracy.pdf"]):
        result = run(args, work)
        what = " ".join(os.path.basename(a) for a in args)
        check(result.returncode == 1, f"{what}: status {result.returncode}, 1")
        check(b"librsvg2-dev" in result.stderr, f"{what}: names the package: {result.stderr}")
    check(sorted(os.listdir(work)) == ["selvorin.txt"], f"nothing written: {os.listdir(work)}")
    result = run([plot, "-o", "orbit.svg"], work)
    check(result.returncode == 0 and os.path.getsize(os.path.join(work, "orbit.svg")) > 0,
          "an SVG is written as before")


def main():
    mode, plot, accuracy, report = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as work:
        (with_renderer if mode == "with" else without_renderer)(plot, accuracy, report, work)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
