// One Newton iteration of selvorin-periodic (the L1 Lyapunov orbit's half
// with its transition matrix, DOP853 at tol 1e-12) timed round by round, the
// seconds of each on a line: the project's side of periodic_vs_scipy.py.
//   selvorin_periodic_rounds ROUNDS
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dynamics/dynamics.hpp"
#include "periodic/corrector.hpp"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
  set_mass_fractions(0.012150584395829193);
  periodic::Settings settings;
  settings.ode_tolerance = 1e-12;
  for (int i = 0; i < rounds; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    periodic::Trouble trouble;
    const auto half =
        periodic::half_orbit(0.8567678285004178, -0.14693135696819282, settings, trouble);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    if (!half) return 1;
    std::printf("%.9f\n", took.count());
  }
  return 0;
}
