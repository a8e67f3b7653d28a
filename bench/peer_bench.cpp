// The peer: the same built-in run as a C++ user would write it with
// Boost.Odeint, classical runge_kutta4 on a std::array<double, 4> state, every
// operation in plain doubles. Compiled into the benchmark binary (header-only,
// -O2); the project's stepper comes from its separately built library.
#include <array>
#include <cmath>

#include <benchmark/benchmark.h>
#include <boost/numeric/odeint/stepper/runge_kutta4.hpp>

#include "dynamics/dynamics.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

using State = std::array<double, 4>;  // x, y [distance units], vx, vy [distance units per time unit]

constexpr double peer_mu = earth_moon_mu;   // the Moon's mass fraction
constexpr double peer_mustar = 1 - peer_mu; // the Earth's mass fraction

// The equations of motion in the turning frame: velocity, then Coriolis,
// centrifugal and the attraction of both bodies.
struct Equations {
  void operator()(const State& s, State& dsdt, double /*t*/) const {
    const double x = s[0], y = s[1], vx = s[2], vy = s[3];
    const double r1 = std::sqrt((x + peer_mu) * (x + peer_mu) + y * y);          // to the Earth
    const double r2 = std::sqrt((x - peer_mustar) * (x - peer_mustar) + y * y);  // to the Moon
    const double r1_3 = r1 * r1 * r1;
    const double r2_3 = r2 * r2 * r2;
    dsdt[0] = vx;
    dsdt[1] = vy;
    dsdt[2] = 2 * vy + x - peer_mustar * (x + peer_mu) / r1_3 - peer_mu * (x - peer_mustar) / r2_3;
    dsdt[3] = -2 * vx + y - peer_mustar * y / r1_3 - peer_mu * y / r2_3;
  }
};

constexpr State built_in_start = {selvorin::start_x, selvorin::start_y, 0.0, -1.04935751};

void BM_OdeintStep(benchmark::State& state) {
  boost::numeric::odeint::runge_kutta4<State> stepper;
  State s = built_in_start;
  double t = 0;
  for (auto _ : state) {
    stepper.do_step(Equations{}, s, t, selvorin::step_size);
    t += selvorin::step_size;
    benchmark::DoNotOptimize(s);
    if (t > 9.0) {  // stay on the built-in orbit, as the project's one-step benchmark does
      s = built_in_start;
      t = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OdeintStep);

// The whole run with the same two searches as the project's, in doubles.
void BM_OdeintWholeRun(benchmark::State& state) {
  boost::numeric::odeint::runge_kutta4<State> stepper;
  for (auto _ : state) {
    State s = built_in_start;
    double t = 0;
    double perigee = selvorin::search_start, closest_return = selvorin::search_start;
    int perigee_step = 0, return_step = 0;
    for (int i = 1; i <= selvorin::steps; ++i) {
      stepper.do_step(Equations{}, s, t, selvorin::step_size);
      t += selvorin::step_size;
      const double to_earth = std::sqrt((s[0] + peer_mu) * (s[0] + peer_mu) + s[1] * s[1]);
      if (to_earth < perigee) {
        perigee = to_earth;
        perigee_step = i;
      }
      if (i <= selvorin::return_after) continue;
      const double dx = s[0] - selvorin::start_x, dy = s[1] - selvorin::start_y;
      const double to_start = std::sqrt(dx * dx + dy * dy);
      if (to_start < closest_return) {
        closest_return = to_start;
        return_step = i;
      }
    }
    benchmark::DoNotOptimize(perigee);
    benchmark::DoNotOptimize(perigee_step);
    benchmark::DoNotOptimize(closest_return);
    benchmark::DoNotOptimize(return_step);
  }
  state.SetItemsProcessed(state.iterations() * selvorin::steps);
}
BENCHMARK(BM_OdeintWholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace
