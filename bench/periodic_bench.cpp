// selvorin-periodic's work: one Newton iteration (the L1 Lyapunov orbit's
// half with its transition matrix, DOP853 at tol 1e-12, as SciPy's side of
// periodic_vs_scipy.py takes it) and a family of 100 orbits, each corrected
// and judged.
#include <benchmark/benchmark.h>

#include "dynamics/dynamics.hpp"
#include "periodic/corrector.hpp"
#include "periodic/family.hpp"
#include "periodic/stability.hpp"

namespace {

constexpr double l1_mu = 0.012150584395829193;
constexpr double l1_x0 = 0.8567678285004178;
constexpr double l1_vy0 = -0.14693135696819282;

void BM_NewtonIterationL1(benchmark::State& state) {
  set_mass_fractions(l1_mu);
  periodic::Settings settings;
  settings.ode_tolerance = 1e-12;
  for (auto _ : state) {
    periodic::Trouble trouble;
    const auto half = periodic::half_orbit(l1_x0, l1_vy0, settings, trouble);
    if (!half) state.SkipWithError("no crossing");
    benchmark::DoNotOptimize(half);
  }
}
BENCHMARK(BM_NewtonIterationL1)->Unit(benchmark::kMillisecond);

// The L1 family from the published orbit, 99 steps of 0.005: 100 orbits.
void BM_HundredOrbitFamilyL1(benchmark::State& state) {
  set_mass_fractions(l1_mu);
  const periodic::Settings settings;
  for (auto _ : state) {
    periodic::Failure failure;
    periodic::Trouble trouble;
    const auto first = periodic::correct(l1_x0, -0.1469, settings, failure);
    if (!first || !periodic::judge(*first, settings, trouble)) state.SkipWithError("no orbit");
    periodic::FamilyStep at = periodic::tangent_at(*first, 0.005, 0.0);
    for (int n = 1; n < 100; ++n) {
      const auto next = periodic::next_orbit(at, 0.005, settings, failure);
      if (!next || !periodic::judge(next->orbit, settings, trouble)) {
        state.SkipWithError("the family ended");
        break;
      }
      at = *next;
    }
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_HundredOrbitFamilyL1)->Unit(benchmark::kMillisecond);

}  // namespace
