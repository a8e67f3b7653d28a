// The DOP853 stepper and its step size control: bit for bit against the
// exact reference computation (testdata/dop853), the method's order, the
// closing of published periodic orbits, the same bits for both extended
// types, the stop where the step falls below the time's resolution, and a
// system of another size.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dynamics/adaptive.hpp"
#include "dynamics/dop853.hpp"
#include "dynamics/variational.hpp"

namespace {

using state4 = std::array<double, 4>;

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double from_bits(const std::string& hex) {
  const std::uint64_t b = std::stoull(hex, nullptr, 16);
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// One case of testdata/dop853/reference.txt: each line's name and its
// doubles; the controlled run's lines in order.
struct Case {
  std::string name;
  std::map<std::string, std::vector<double>> values;
  std::vector<std::pair<std::string, std::vector<double>>> tried;  // accept / reject lines
  std::vector<std::vector<double>> dense;                          // theta, then the state
};

std::vector<Case> reference_cases() {
  std::ifstream in(SELVORIN_TESTDATA "/dop853/reference.txt");
  EXPECT_TRUE(in) << "cannot read testdata/dop853/reference.txt";
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, word;
    words >> name;
    if (name == "case") {
      cases.emplace_back();
      words >> cases.back().name;
      continue;
    }
    if (name == "end") continue;
    std::vector<double> numbers;
    while (words >> word) numbers.push_back(from_bits(word));
    if (name == "accept" || name == "reject") {
      cases.back().tried.emplace_back(name, numbers);
    } else if (name == "dense") {
      cases.back().dense.push_back(numbers);
    } else {
      cases.back().values[name] = numbers;
    }
  }
  return cases;
}

// A name and a number, "k" and 3 as "k3" (GCC 12 warns, wrongly, of an
// overlapping copy in "k" + std::to_string(3)).
std::string numbered(const std::string& name, int number) {
  std::ostringstream text;
  text << name << number;
  return text.str();
}

state4 as_state(const std::vector<double>& v) { return {v.at(0), v.at(1), v.at(2), v.at(3)}; }

void expect_same_bits(const state4& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(want.size(), 4u) << what;
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(bits_of(got[c]), bits_of(want[c]))
        << what << " component " << c << std::hexfloat << ": " << got[c] << " against " << want[c];
  }
}

// One step in full: the stages, the new state, its error and the dense
// output, against the reference, for the extended type T.
template <class T>
void one_step_as_the_reference(const Case& ref) {
  set_mass_fractions(ref.values.at("mu")[0]);
  const dynamics::PlanarRates<T> system;
  dynamics::dop853<4, T> stepper;
  const state4 x = as_state(ref.values.at("start"));
  const double h = ref.values.at("h")[0];
  const double tol = ref.values.at("tol")[0];
  stepper.start(system, x, 0.0);
  state4 x_new{};
  const double err = stepper.try_step(system, x, 0.0, h, tol, x_new);
  expect_same_bits(x_new, ref.values.at("x_new"), ref.name + ": x_new");
  EXPECT_EQ(bits_of(err), bits_of(ref.values.at("err")[0])) << ref.name << ": err " << err;
  stepper.accept(system, x, 0.0, h, x_new, numeric::to_double(numeric::sum<T>(0.0, h)));
  for (const std::vector<double>& d : ref.dense) {
    state4 out{};
    stepper.dense_output(system, d.at(0), out);
    expect_same_bits(out, std::vector<double>(d.begin() + 1, d.end()),
                     ref.name + ": dense output at " + std::to_string(d.at(0)));
  }
  for (int i = 1; i <= 16; ++i) {
    expect_same_bits(stepper.stage_derivative(i), ref.values.at(numbered("k", i)),
                     ref.name + ": " + numbered("k", i));
  }
  for (std::size_t c = 0; c < 4; ++c) {
    const auto r = stepper.dense_coefficients(c);
    const std::vector<double>& want = ref.values.at(numbered("r", static_cast<int>(c)));
    for (std::size_t m = 0; m < 8; ++m) {
      EXPECT_EQ(bits_of(r[m]), bits_of(want.at(m)))
          << ref.name << ": r" << m + 1 << " of component " << c;
    }
  }
}

TEST(Dop853, OneStepIsTheExactReferencesToTheBit) {
  const std::vector<Case> cases = reference_cases();
  ASSERT_EQ(cases.size(), 3u);
  for (const Case& ref : cases) {
    one_step_as_the_reference<numeric::soft_ext>(ref);
#if SELVORIN_HAVE_X87
    one_step_as_the_reference<long double>(ref);
#endif
  }
}

// The controlled run's first step guess and its first accepted and
// rejected steps, against the reference.
template <class T>
void controlled_run_as_the_reference(const Case& ref) {
  set_mass_fractions(ref.values.at("mu")[0]);
  const dynamics::PlanarRates<T> system;
  dynamics::dop853<4, T> stepper;
  state4 x = as_state(ref.values.at("start"));
  const double t_end = ref.values.at("t_end")[0];
  const double tol = ref.values.at("tol")[0];

  stepper.start(system, x, 0.0);
  std::int64_t evaluations = 0;
  const double first =
      dynamics::initial_step(stepper, system, x, 0.0, tol, t_end, 1.0, evaluations);
  EXPECT_EQ(bits_of(first), bits_of(ref.values.at("first_step")[0])) << ref.name;

  // The accepted steps, and how many were rejected before the last of them.
  std::vector<std::vector<double>> accepted;
  std::int64_t rejected_before_last = 0, rejected = 0;
  for (const auto& [kind, numbers] : ref.tried) {
    if (kind == "reject") {
      ++rejected;
      continue;
    }
    accepted.push_back(numbers);
    rejected_before_last = rejected;
  }
  ASSERT_FALSE(accepted.empty());
  std::size_t seen = 0;
  const dynamics::AdaptiveOutcome outcome = dynamics::integrate_adaptive(
      stepper, system, x, 0.0, t_end, tol, [&](const dynamics::AcceptedStep<state4>& step) {
        const std::vector<double>& want = accepted.at(seen);
        EXPECT_EQ(bits_of(step.t_old), bits_of(want[0])) << ref.name << " step " << seen + 1;
        EXPECT_EQ(bits_of(step.h), bits_of(want[1])) << ref.name << " step " << seen + 1;
        expect_same_bits(step.x_new, std::vector<double>(want.begin() + 3, want.end()),
                         ref.name + " step " + std::to_string(seen + 1));
        return ++seen < accepted.size();
      });
  EXPECT_EQ(seen, accepted.size()) << ref.name;
  EXPECT_EQ(outcome.rejected, rejected_before_last) << ref.name;
}

TEST(Dop853, ControlledRunIsTheExactReferencesToTheBit) {
  for (const Case& ref : reference_cases()) {
    controlled_run_as_the_reference<numeric::soft_ext>(ref);
#if SELVORIN_HAVE_X87
    controlled_run_as_the_reference<long double>(ref);
#endif
  }
}

// The end of a run of `count` equal steps over `span` from the built-in
// start, with the stepper's eighth-order state.
state4 fixed_steps(double span, int count) {
  set_mass_fractions(0.01212856276531231);
  const dynamics::PlanarRates<> system;
  dynamics::dop853<4> stepper;
  state4 x = {1.2, 0.0, 0.0, -1.04935751};
  const double h = span / count;
  double t = 0;
  stepper.start(system, x, t);
  for (int i = 0; i < count; ++i) {
    state4 x_new{};
    stepper.try_step(system, x, t, h, 1.0, x_new);
    stepper.accept(system, x, t, h, x_new, t + h);
    x = x_new;
    t += h;
  }
  return x;
}

// An eighth-order method: over a smooth stretch far from both bodies,
// halving the step divides the error at its end by at least 2^8 (here 2^8.8
// and 2^9.1: at these steps the next term of the error still counts); a
// method of order 7 or below would give at most 2^7, a wrong coefficient far
// less.
TEST(Dop853, HalvingTheStepCutsTheErrorBy256OrMore) {
  const double span = 0.8;  // time units from the built-in start, before the perigee
  const state4 fine = fixed_steps(span, 256);
  auto error = [&](int count) {
    const state4 x = fixed_steps(span, count);
    return std::hypot(x[0] - fine[0], x[1] - fine[1]);
  };
  const double e1 = error(4), e2 = error(8), e3 = error(16);  // 2.6e-7, 5.6e-10, 1.0e-12
  for (const double ratio : {e1 / e2, e2 / e3}) {
    EXPECT_GT(std::log2(ratio), 8.0 - 0.3) << e1 << " " << e2 << " " << e3;
    EXPECT_LT(std::log2(ratio), 9.6) << e1 << " " << e2 << " " << e3;
  }
}

struct ClosedOrbit {
  const char* name;
  double mu;
  state4 start;
  double period;  // [time units]
  double bound;   // on the distance from the start after one period [distance units]
};

// Published periodic orbits: Arenstorf's (Hairer, Norsett and Wanner,
// Solving ODEs I, II.0) and the built-in start's (Shampine and Gordon,
// 1975; vy rounded to eight decimals, which leaves a gap of about 3e-11).
constexpr ClosedOrbit closed_orbits[] = {
    {"Arenstorf",
     0.012277471,
     {0.994, 0.0, 0.0, -2.00158510637908252240537862224},
     17.0652165601579625588917206249,
     1e-9},
    {"Shampine and Gordon",
     0.01212856276531231,
     {1.2, 0.0, 0.0, -1.04935751},
     6.19216933131963970674,
     1e-9},
};

template <class T>
state4 one_period(const ClosedOrbit& orbit, double tol, dynamics::AdaptiveOutcome& outcome) {
  set_mass_fractions(orbit.mu);
  const dynamics::PlanarRates<T> system;
  dynamics::dop853<4, T> stepper;
  state4 x = orbit.start;
  outcome = dynamics::integrate_adaptive(stepper, system, x, 0.0, orbit.period, tol,
                                         [](const dynamics::AcceptedStep<state4>&) {});
  return x;
}

TEST(Dop853, PublishedPeriodicOrbitsCloseAtTolerance1e12) {
  for (const ClosedOrbit& orbit : closed_orbits) {
    dynamics::AdaptiveOutcome outcome;
    const state4 x = one_period<numeric::ext>(orbit, 1e-12, outcome);
    EXPECT_EQ(outcome.end, dynamics::AdaptiveEnd::reached) << orbit.name;
    EXPECT_EQ(outcome.t, orbit.period) << orbit.name;
    const double gap = std::hypot(x[0] - orbit.start[0], x[1] - orbit.start[1]);
    EXPECT_LT(gap, orbit.bound) << orbit.name;
    // A looser tolerance leaves a gap the bound catches: it is not vacuous.
    dynamics::AdaptiveOutcome loose;
    const state4 y = one_period<numeric::ext>(orbit, 1e-7, loose);
    EXPECT_GT(std::hypot(y[0] - orbit.start[0], y[1] - orbit.start[1]), orbit.bound) << orbit.name;
    EXPECT_LT(loose.accepted, outcome.accepted) << orbit.name;
  }
}

// Both extended types take the same steps to the bit, dense output
// included, over Arenstorf's period at two tolerances.
TEST(Dop853, SoftExtStepsAsTheX87Does) {
#if SELVORIN_HAVE_X87
  const ClosedOrbit& orbit = closed_orbits[0];
  for (const double tol : {1e-12, 1e-6}) {
    set_mass_fractions(orbit.mu);
    struct Taken {
      double t, h;
      state4 x, middle;
    };
    auto run = [&]<class T>(T) {
      const dynamics::PlanarRates<T> system;
      dynamics::dop853<4, T> stepper;
      state4 x = orbit.start;
      std::vector<Taken> steps;
      dynamics::integrate_adaptive(stepper, system, x, 0.0, orbit.period, tol,
                                   [&](const dynamics::AcceptedStep<state4>& step) {
                                     Taken taken{step.t_old, step.h, step.x_new, {}};
                                     stepper.dense_output(system, 0.3, taken.middle);
                                     steps.push_back(taken);
                                   });
      return steps;
    };
    const std::vector<Taken> hard = run((long double)0);
    const std::vector<Taken> soft = run(numeric::soft_ext());
    ASSERT_EQ(hard.size(), soft.size()) << tol;
    for (std::size_t i = 0; i < hard.size(); ++i) {
      ASSERT_EQ(bits_of(hard[i].t), bits_of(soft[i].t)) << i;
      ASSERT_EQ(bits_of(hard[i].h), bits_of(soft[i].h)) << i;
      for (std::size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(bits_of(hard[i].x[c]), bits_of(soft[i].x[c])) << i;
        ASSERT_EQ(bits_of(hard[i].middle[c]), bits_of(soft[i].middle[c])) << i;
      }
    }
  }
#else
  GTEST_SKIP() << "no x87 here";
#endif
}

// The dense output inside a step agrees with a run that ends there.
TEST(Dop853, DenseOutputAgreesWithARunEndingInsideTheStep) {
  const ClosedOrbit& orbit = closed_orbits[0];
  set_mass_fractions(orbit.mu);
  const dynamics::PlanarRates<> system;
  dynamics::dop853<4> stepper;
  state4 x = orbit.start;
  std::vector<std::pair<double, state4>> inside;  // (t, x(t)) at 0.4 of every 25th step
  dynamics::integrate_adaptive(stepper, system, x, 0.0, orbit.period, 1e-12,
                               [&](const dynamics::AcceptedStep<state4>& step) {
                                 if (step.number % 25 != 0) return;
                                 state4 out{};
                                 stepper.dense_output(system, 0.4, out);
                                 inside.emplace_back(step.t_old + 0.4 * step.h, out);
                               });
  ASSERT_GT(inside.size(), 5u);
  for (const auto& [t, at] : inside) {
    dynamics::dop853<4> other;
    state4 y = orbit.start;
    dynamics::integrate_adaptive(other, system, y, 0.0, t, 1e-13,
                                 [](const dynamics::AcceptedStep<state4>&) {});
    EXPECT_LT(std::hypot(at[0] - y[0], at[1] - y[1]), 1e-9) << "t = " << t;
  }
}

// Straight down onto a point mass (no Moon, at rest in the non-turning
// frame, 0.05 from the Earth): the step shrinks without end and the run
// stops on its own, at the fall's time pi / (2 sqrt 2) r^(3/2).
TEST(Dop853, AFallOntoAPointMassStopsWhereTheStepIsTooSmall) {
  set_mass_fractions(0.0);
  const dynamics::PlanarRates<> system;
  dynamics::dop853<4> stepper;
  state4 x = {0.05, 0.0, 0.0, -0.05};
  const dynamics::AdaptiveOutcome outcome = dynamics::integrate_adaptive(
      stepper, system, x, 0.0, 1.0, 1e-12, [](const dynamics::AcceptedStep<state4>&) {});
  EXPECT_EQ(outcome.end, dynamics::AdaptiveEnd::step_too_small);
  const double fall = std::numbers::pi / (2 * std::numbers::sqrt2) * std::pow(0.05, 1.5);
  EXPECT_NEAR(outcome.t, fall, 1e-9);
  EXPECT_LE(0.1 * std::fabs(outcome.h), 0x1p-52 * outcome.t);
  EXPECT_LT(outcome.accepted, 5000);
}

// The stepper is generic over the state's size and the system: a harmonic
// oscillator of two components (x'' = -x) over ten periods, against cos t.
TEST(Dop853, AnotherSystemOfAnotherSize) {
  using state2 = std::array<double, 2>;
  auto oscillator = [](const state2& s, state2& d, double) { d = {s[1], -s[0]}; };
  dynamics::dop853<2> stepper;
  state2 x = {1.0, 0.0};
  const double end = 20 * std::numbers::pi;
  std::int64_t steps = 0;
  const dynamics::AdaptiveOutcome outcome =
      dynamics::integrate_adaptive(stepper, oscillator, x, 0.0, end, 1e-12,
                                   [&](const dynamics::AcceptedStep<state2>&) { ++steps; });
  EXPECT_EQ(outcome.end, dynamics::AdaptiveEnd::reached);
  EXPECT_EQ(steps, outcome.accepted);
  EXPECT_NEAR(x[0], std::cos(end), 1e-9);
  EXPECT_NEAR(x[1], -std::sin(end), 1e-9);
  // Backwards in time to the start.
  dynamics::integrate_adaptive(stepper, oscillator, x, end, 0.0, 1e-12,
                               [](const dynamics::AcceptedStep<state2>&) {});
  EXPECT_NEAR(x[0], 1.0, 1e-9);
  EXPECT_NEAR(x[1], 0.0, 1e-9);
}

}  // namespace

namespace {

// The variational equations through the same stepper (20 components): over
// Arenstorf's period the transition matrix keeps its determinant 1 (the
// flow keeps volumes: A has no trace), while its entries grow past 10.
TEST(Dop853, CarriesTheVariationalEquations) {
  const ClosedOrbit& orbit = closed_orbits[0];
  set_mass_fractions(orbit.mu);
  const dynamics::VariationalRates<> system;
  dynamics::dop853<dynamics::variational_size> stepper;
  dynamics::Variational x =
      dynamics::with_identity(orbit.start[0], orbit.start[1], orbit.start[2], orbit.start[3]);
  const dynamics::AdaptiveOutcome outcome =
      dynamics::integrate_adaptive(stepper, system, x, 0.0, orbit.period, 1e-12,
                                   [](const dynamics::AcceptedStep<dynamics::Variational>&) {});
  ASSERT_EQ(outcome.end, dynamics::AdaptiveEnd::reached);
  EXPECT_LT(std::hypot(x[0] - orbit.start[0], x[1] - orbit.start[1]), 1e-9);
  // det Phi by elimination in long double
  long double m[4][4];
  double largest = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      m[i][j] = x[dynamics::phi(i, j)];
      largest = std::max(largest, std::fabs(x[dynamics::phi(i, j)]));
    }
  }
  long double det = 1;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    }
    if (pivot != col) {
      for (int c = 0; c < 4; ++c) std::swap(m[pivot][c], m[col][c]);
      det = -det;
    }
    det *= m[col][col];
    for (int r = col + 1; r < 4; ++r) {
      const long double f = m[r][col] / m[col][col];
      for (int c = col; c < 4; ++c) m[r][c] -= f * m[col][c];
    }
  }
  EXPECT_GT(largest, 10.0);
  EXPECT_NEAR(static_cast<double>(det), 1.0, 1e-6) << "largest entry " << largest;
}

}  // namespace
