#!/usr/bin/env python3
"""selvorin-orbit against the exact reference computation, row by row and bit
for bit, for the runs of testdata/orbit (each folder: args, the command line;
trajectory.csv, stream.txt and fault.txt from tools/reference/reference.py):

    orbit_reference_check.py PROGRAM ORBIT_TESTDATA [--memory]

The CSV: its header, the start, then every K-th state to the bit; each
number in the shortest "%.{p}g" that reads back; the Jacobi constant as
doubles give it. The report: its trace rows and summary as the reference
writes them. --memory: 5 million steps in the memory of 50,000.
"""
import math
import os
import resource
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "reference"))
from picture_checks import check, failures, summary  # noqa: E402
import reference  # noqa: E402

HEADER = "step,t,x,y,vx,vy,jacobi"


def bits(value):
    return struct.pack("<d", value)


def shortest(value):
    """The shortest "%.{p}g" of the value that reads back."""
    for p in range(1, 18):
        text = "%.*g" % (p, value)
        if bits(float(text)) == bits(value):
            return text
    return "%.17g" % value


def jacobi(x, y, vx, vy, mu):
    """The Jacobi constant in doubles, in the order the CSV's definition gives."""
    mustar = float(reference.r53(reference.r64(Fraction(1) - Fraction(mu))))
    r1 = math.sqrt((x + mu) * (x + mu) + y * y)
    r2 = math.sqrt((x - mustar) * (x - mustar) + y * y)
    return x * x + y * y + 2 * mustar / r1 + 2 * mu / r2 - (vx * vx + vy * vy)


def run_jacobi(x, y, vx, vy, mu):
    """The report's Jacobi constant, under the run's rounding rule, in exact
    rationals: each squared distance as the searches make it (the difference
    to 64 bits and then to double, squared and summed to 64 bits, the sum to
    double), its root to 64 bits, every operation of
    x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - (vx^2 + vy^2) to 64 bits, left to
    right, and the result to double."""
    r64, r53 = reference.r64, reference.r53
    x, y, vx, vy, mu = (Fraction(v) for v in (x, y, vx, vy, mu))
    mustar = r53(r64(1 - mu))

    def squared(a, b, c):
        d = r53(r64(a + b))
        return r53(r64(r64(d * d) + r64(c * c)))

    r1 = reference.sqrt64(squared(x, mu, y))
    r2 = reference.sqrt64(squared(x, -mustar, y))
    c = r64(r64(x * x) + r64(y * y))
    c = r64(c + r64(2 * mustar / r1))
    c = r64(c + r64(2 * mu / r2))
    c = r64(c - r64(r64(vx * vx) + r64(vy * vy)))
    return float(r53(c))


def option(args, name):
    return args[args.index(name) + 1]


def check_case(program, case, scratch):
    name = os.path.basename(case)
    with open(os.path.join(case, "args")) as f:
        args = f.read().split()
    report = os.path.join(scratch, name + ".txt")
    csv = os.path.join(scratch, name + ".csv")
    done = subprocess.run([program, *args, "-o", report, "--csv", csv], capture_output=True)
    if not check(done.returncode == 0, f"{name}: status {done.returncode}, {done.stderr!r}"):
        return
    mu = float(option(args, "--mu"))
    start = [float(v) for v in option(args, "--start").split(",")]
    with open(csv, "rb") as f:
        text = f.read().decode("ascii")
    check("\r" not in text and text.endswith("\n"), f"{name}: the CSV's lines end in LF")
    lines = text.split("\n")[:-1]
    check(lines[0] == HEADER, f"{name}: the CSV header is {lines[0]!r}")
    with open(os.path.join(case, "trajectory.csv")) as f:
        exact = [line.strip().split(",") for line in f.readlines()[1:]]
    want = [["0", 0.0] + start] + [[row[0]] + [float.fromhex(v) for v in row[1:]] for row in exact]
    check(len(lines) - 1 == len(want), f"{name}: {len(lines) - 1} CSV rows, {len(want)} expected")
    for line, row in zip(lines[1:], want):
        fields = line.split(",")
        values = [float(v) for v in fields[1:]]
        check(fields[0] == row[0], f"{name}: step {fields[0]} where {row[0]} should come")
        for column, got, exact_value in zip(HEADER.split(",")[1:6], values, row[1:]):
            check(bits(got) == bits(exact_value),
                  f"{name}: step {row[0]} {column} = {got!r}, exactly {exact_value!r}")
        c = jacobi(*values[1:5], mu)
        check(bits(values[5]) == bits(c), f"{name}: step {row[0]} jacobi {values[5]!r}, {c!r}")
        for field, value in zip(fields[1:], values):
            check(field == shortest(value), f"{name}: step {row[0]}: {field} is not shortest")
    # The report: the rows and the summary after its header, as the reference's.
    with open(report, "rb") as f:
        got = f.read()
    with open(os.path.join(case, "stream.txt"), "rb") as f:
        ref = f.read()
    heading = b" i              x              y\r\n"
    rows = ref.split(heading, 1)[1]
    check(heading in got and got.split(heading, 1)[1].startswith(rows),
          f"{name}: the report's rows and summary are the reference's")
    check_energy(name, args, got.split(heading, 1)[1][len(rows):], start, mu, want)
    with open(os.path.join(case, "fault.txt")) as f:
        check(f.read() == "", f"{name}: the reference run has no fault")


def check_energy(name, args, after_summary, start, mu, want):
    # Then the Jacobi constant: at the start, at the end (where the last
    # trace row is the last step) and a largest drift not below any row's.
    energy = after_summary.decode("ascii").split("\r\n")
    figures = {line.split(" : ")[0]: line.split(" : ")[1] for line in energy if " : " in line}
    check(energy[:3] == ["", "Jacobi constant over the run:", "=" * 29],
          f"{name}: the Jacobi constant's lines after the summary: {energy[:3]!r}")
    c0 = run_jacobi(*start, mu)
    check(float(figures.get("at the start", "nan")) == c0,
          f"{name}: the Jacobi constant at the start {figures.get('at the start')}, exactly {c0!r}")
    # An adaptive run's CSV ends at its end; its drift is taken at the ends
    # of its steps, not at the rows between them.
    adaptive = "--method" in args and option(args, "--method") == "dop853"
    if adaptive or want[-1][0] == option(args, "--steps"):
        c = run_jacobi(*want[-1][2:6], mu)
        check(float(figures.get("at the end", "nan")) == c,
              f"{name}: the Jacobi constant at the end {figures.get('at the end')}, exactly {c!r}")
    drift = float(figures.get("largest drift from the start", "nan (").split(" (")[0])
    most = max(abs(run_jacobi(*row[2:6], mu) - c0) for row in want)
    check(adaptive or drift >= most * (1 - 1e-12),
          f"{name}: the largest drift {drift!r}, below {most!r}")


def peak_memory(program, steps):
    """The largest resident size of a run of that many steps [kB]."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([program, "--steps", str(steps), "--every", "1000", "-o", os.devnull,
                    "--csv", os.devnull], check=True)
    return max(before, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    program, testdata = argv[1], argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        for case in sorted(os.listdir(testdata)):
            if os.path.isfile(os.path.join(testdata, case, "args")):
                check_case(program, os.path.join(testdata, case), scratch)
    if len(argv) == 4 and argv[3] == "--memory":
        small = peak_memory(program, 50_000)
        large = peak_memory(program, 5_000_000)
        check(large <= small + 256, f"5 million steps take {large} kB, 50,000 take {small} kB")
    return summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
