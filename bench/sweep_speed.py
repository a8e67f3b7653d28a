#!/usr/bin/env python3
"""selvorin-sweep's speed, whole processes timed (not a test: the figures
depend on the machine and its load):

    bench/sweep_speed.py BUILD_DIR [WINDOWS]

1. One core against selvorin-orbit per start: the same starts (a grid of
   10,000-step starts that stay bound) run once by one selvorin-sweep
   --jobs 1 and once by a selvorin-orbit process each, in windows taking
   turns; the time a start, the median of the windows beside the fastest.
2. Threads: a larger grid on 1, 2, 4 and 8 threads, in windows taking
   turns; the speed-up over one thread, medians and fastest.
The load average before and after is printed beside them."""
import os
import statistics
import subprocess
import sys
import time

build = sys.argv[1]
windows = int(sys.argv[2]) if len(sys.argv) > 2 else 5
sweep = os.path.join(build, "src/sweep/selvorin-sweep")
orbit = os.path.join(build, "src/orbit/selvorin-orbit")
devnull = subprocess.DEVNULL

# Starts about the built-in orbit's, which stay bound for 10 time units.
X0, VY0, STEPS = "1.18:1.22:5", "-1.06:-1.04:8", "10000"


def timed(args):
    begun = time.perf_counter()
    subprocess.run(args, check=True, stdout=devnull, stderr=devnull)
    return time.perf_counter() - begun


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def grid():
    out = subprocess.run([sweep, "map", "--x0", X0, "--vy0", VY0, "--steps", STEPS, "--csv", "-",
                          "--jobs", "1"], check=True, capture_output=True, text=True).stdout
    rows = [line.split(",") for line in out.splitlines()[1:]]
    assert all(r[2] == "bound" for r in rows), "a start of the grid does not stay bound"
    return [(r[0], r[1]) for r in rows]


def per_start():
    starts = grid()
    sweep_times, orbit_times = [], []
    for _ in range(windows):
        sweep_times.append(timed([sweep, "map", "--x0", X0, "--vy0", VY0, "--steps", STEPS,
                                  "--csv", os.devnull, "--jobs", "1"]) / len(starts))
        begun = time.perf_counter()
        for x0, vy0 in starts:
            subprocess.run([orbit, "--start", "%s,0,0,%s" % (x0, vy0), "--steps", STEPS,
                            "--every", STEPS, "-o", os.devnull], check=True, stdout=devnull,
                           stderr=devnull)
        orbit_times.append((time.perf_counter() - begun) / len(starts))
    print("%d starts of %s steps, %d windows" % (len(starts), STEPS, windows))
    print("| | median of windows | fastest |")
    print("|---|---:|---:|")
    for name, t in (("selvorin-sweep --jobs 1, a start", sweep_times),
                    ("selvorin-orbit, a process a start", orbit_times)):
        print("| %s | %.3f ms | %.3f ms |" % (name, statistics.median(t) * 1e3, min(t) * 1e3))
    print("| orbit / sweep | %.2f | %.2f |" % (statistics.median(orbit_times) /
                                              statistics.median(sweep_times),
                                              min(orbit_times) / min(sweep_times)))


def threads():
    args = [sweep, "map", "--x0", "1.18:1.22:40", "--vy0", "-1.06:-1.04:40", "--steps", STEPS,
            "--csv", os.devnull, "--no-progress"]
    jobs = (1, 2, 4, 8)
    times = {j: [] for j in jobs}
    for _ in range(windows):
        for j in jobs:
            times[j].append(timed(args + ["--jobs", str(j)]))
    print("\n1600 starts of %s steps, %d windows" % (STEPS, windows))
    print("| threads | median | fastest | speed-up (median) | speed-up (fastest) | starts a second |")
    print("|---:|---:|---:|---:|---:|---:|")
    one_med, one_min = statistics.median(times[1]), min(times[1])
    for j in jobs:
        med, fast = statistics.median(times[j]), min(times[j])
        print("| %d | %.2f s | %.2f s | %.2f | %.2f | %.0f |" %
              (j, med, fast, one_med / med, one_min / fast, 1600 / fast))


print("cores: %d, load average before: %s" % (os.cpu_count(), load()))
per_start()
threads()
print("\nload average after: %s" % load())
