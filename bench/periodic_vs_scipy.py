#!/usr/bin/env python3
"""One Newton iteration of selvorin-periodic beside SciPy's solve_ivp DOP853.

The same work on both sides: the L1 Lyapunov orbit's half (mu
0.012150584395829193, x0 0.8567678285004178) with its 4 x 4 transition
matrix, to the first crossing of the x-axis (SciPy's a terminal event), at
rtol = atol = 1e-12 (the
project's DOP853 tol 1e-12, the same error norm). Timed in windows that
alternate between the two (each first in every other window), ROUNDS rounds
to a window, each round timed by itself (no process start in it); the ratio
window by window, its median, and the ratio of the fastest rounds.

Usage: /usr/bin/python3 bench/periodic_vs_scipy.py BUILD/bench/selvorin_periodic_rounds \\
           [WINDOWS [ROUNDS]]
(needs Debian's python3-scipy)
"""

import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools", "reference"))
import periodic_scipy  # noqa: E402


def project_rounds(program, rounds):
    out = subprocess.run([program, str(rounds)], check=True, capture_output=True, text=True)
    return [float(line) for line in out.stdout.split()]


def scipy_rounds(rounds):
    import time
    times = []
    for _ in range(rounds):
        begin = time.perf_counter()
        periodic_scipy.half_orbit(0.012150584395829193, 0.8567678285004178,
                                  -0.14693135696819282, 1e-12)
        times.append(time.perf_counter() - begin)
    return times


def main():
    program = sys.argv[1]
    windows = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    ratios, fastest_p, fastest_s, med_p, med_s = [], [], [], [], []
    for w in range(windows):
        if w % 2 == 0:
            p = project_rounds(program, rounds * 20)
            s = scipy_rounds(rounds)
        else:
            s = scipy_rounds(rounds)
            p = project_rounds(program, rounds * 20)
        mp, ms = statistics.mean(p), statistics.mean(s)
        ratios.append(ms / mp)
        med_p.append(mp)
        med_s.append(ms)
        fastest_p.append(min(p))
        fastest_s.append(min(s))
    print("one Newton iteration (L1 half orbit with its transition matrix, tol 1e-12)")
    print("  selvorin-periodic: median of windows %.3f ms, fastest %.3f ms"
          % (statistics.median(med_p) * 1e3, min(fastest_p) * 1e3))
    print("  SciPy solve_ivp DOP853: median of windows %.1f ms, fastest %.1f ms"
          % (statistics.median(med_s) * 1e3, min(fastest_s) * 1e3))
    print("  SciPy / selvorin-periodic: median of window ratios %.0f, fastest rounds %.0f"
          % (statistics.median(ratios), min(fastest_s) / min(fastest_p)))


if __name__ == "__main__":
    main()
