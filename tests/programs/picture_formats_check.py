#!/usr/bin/env python3
"""The pictures as PNG and PDF, from both programs.

    picture_formats_check.py with|without SELVORIN-PLOT SELVORIN-ACCURACY REPORT

"with": the build renders. The PNG (of either frame) is twice the SVG's size, and dark where
the SVG's trajectory runs; the PDF is a page of the SVG's size in points,
drawn without images, and rasterised by pdftoppm it is the PNG's picture;
the same for the accuracy picture.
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
    """png: twice svg's size, at least 1000 pixels wide; the SVG in whole
    pixels, so that no edge of the PNG is only partly painted."""
    width, height = png_size(png)
    want = svg_size(svg)
    check(width >= 1000, f"{what}: {width} px wide, at least 1000")
    check(all(float(side).is_integer() for side in want), f"{what}: the SVG is {want} px")
    check(width == 2 * want[0] and height == 2 * want[1],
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

    # The inertial frame's picture alike: twice its SVG's size, dark along its path.
    for args in ([plot, "--frame", "inertial", "-o", "inertial.svg"],
                 [plot, "--frame=inertial", "-o", "inertial.png"]):
        result = run(args, work)
        check(result.returncode == 0, f"{' '.join(args[1:])}: status {result.returncode}")
    check_png_size(path("inertial.png"), path("inertial.svg"), "inertial.png")
    check_path_drawn(read_png(path("inertial.png"))[2], trajectory_points(path("inertial.svg")), 2.0,
                     "inertial.png")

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
    # The accuracy picture is drawn too: dark (text, curves) on a good share.
    _, _, accuracy_rows = read_png(path("accuracy.png"))
    check(ink(accuracy_rows) > 0.01, f"accuracy.png: dark on {ink(accuracy_rows):.4f} of it")
    if shutil.which("pdftoppm"):
        check_pdf_is_png(work, "orbit", rows, points, True)
        # Its text is dense: pixel by pixel the renderers' glyph edges differ
        # on a few per cent.
        check_pdf_is_png(work, "accuracy", accuracy_rows, [], False)


def ink(rows):
    """The share of pixels (every 4th) far darker than the light background."""
    dark = total = 0
    for y in range(0, len(rows), 4):
        for x in range(0, len(rows[0]) // 3, 4):
            total += 1
            dark += sum(pixel(rows, x, y)) < 450
    return dark / total


def block_means(rows, n=8):
    """The mean of R + G + B over each n x n block, by block rows."""
    width = len(rows[0]) // 3
    means = []
    for top in range(0, len(rows) - n + 1, n):
        block_row = rows[top:top + n]
        means.append([sum(sum(r[3 * left:3 * (left + n)]) for r in block_row) / (n * n)
                      for left in range(0, width - n + 1, n)])
    return means


def check_pdf_is_png(work, name, rows, points, pixels_too):
    """NAME.pdf rasterised by pdftoppm is the picture of NAME.png (rows)."""
    png_width, png_height = len(rows[0]) // 3, len(rows)
    # 192 dots per inch: 2 dots per SVG pixel, as the PNG.
    made = run(["pdftoppm", "-r", "192", "-singlefile", f"{name}.pdf", f"{name}-pdf"], work)
    check(made.returncode == 0, f"pdftoppm {name}.pdf: {made.stderr.decode()}")
    if made.returncode != 0:
        return
    width, height, pdf_rows = read_ppm(os.path.join(work, f"{name}-pdf.ppm"))
    check(abs(width - png_width) <= 2 and abs(height - png_height) <= 2,
          f"{name}.pdf rasterised: {width}x{height} against {png_width}x{png_height}")
    if points:
        check_path_drawn(pdf_rows, points, 2.0, f"{name}.pdf rasterised")
    # Block by block (8 x 8 pixels, where the two renderers' edges of text
    # and lines average out), the two are one picture: a mark missing from
    # either (one line of a caption is some 100 blocks) darkens blocks of
    # the other by far more than the renderers differ.
    png_blocks, pdf_blocks = block_means(rows), block_means(pdf_rows)
    differ = total = 0
    for png_row, pdf_row in zip(png_blocks, pdf_blocks):
        for a, b in zip(png_row, pdf_row):
            total += 1
            differ += abs(a - b) > 150
    check(differ < 0.001 * total,
          f"{name}.pdf and {name}.png differ in {differ} of {total} blocks")
    if not pixels_too:
        return
    # Pixel by pixel (every 4th), the two rasters differ only at edges.
    differ = total = 0
    for y in range(0, min(height, png_height), 4):
        for x in range(0, min(width, png_width), 4):
            total += 1
            differ += sum(abs(a - b) for a, b in
                          zip(pixel(rows, x, y), pixel(pdf_rows, x, y))) > 96
    check(differ < 0.02 * total, f"{name}.pdf and {name}.png differ at {differ} of {total}")


def without_renderer(plot, accuracy, report, work):
    shutil.copy(report, os.path.join(work, "selvorin.txt"))
    for args in ([plot, "-o", "orbit.png"], [plot, "-o", "orbit.PDF"], [plot, "--format", "png"],
                 [accuracy, "--picture", "accuracy.png"], [accuracy, "--svg", "accuracy.pdf"]):
        result = run(args, work)
        what = " ".join(os.path.basename(a) for a in args)
        check(result.returncode == 1, f"{what}: status {result.returncode}, 1")
        check(b"librsvg2-dev" in result.stderr, f"{what}: names the package: {result.stderr}")
        check(b"--help" not in result.stderr, f"{what}: no hint at the command line: "
                                               f"{result.stderr}")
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
