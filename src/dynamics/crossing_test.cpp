// The crossing rule against crossings known exactly: the circle
// (cos t, sin t) crosses the axis at multiples of pi.
#include "dynamics/crossing.hpp"

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "dynamics/fixed_step.hpp"

namespace {

using dynamics::Direction;
using Circle = dynamics::State<4>;

// Uniform motion on the unit circle: x' = vx, y' = vy, vx' = -x, vy' = -y,
// from (1, 0) moving at (0, 1): (cos t, sin t).
struct CircleRates {
  void operator()(const Circle& s, Circle& r) const {
    r[0] = s[2];
    r[1] = s[3];
    r[2] = -s[0];
    r[3] = -s[1];
  }
};

const dynamics::Rk4<CircleRates> circle_step{};
constexpr double pi = 3.14159265358979323846;

// The k-th crossing of each direction, against k pi. RK4's error over a few
// turns at h = 0.01 grows with t (1.6e-9 at 6 pi): the bound 2e-10 t would catch
// a crossing taken at the step's end (up to h away) or one refined to the
// chord alone (h^2 / 8 of the curvature, 1e-5).
TEST(Crossing, FindsTheCircleAtMultiplesOfPi) {
  struct Case {
    Direction direction;
    int k;           // which crossing of that direction
    double t;        // [time units]
    Direction seen;  // the direction of the one found
  };
  const Case cases[] = {
      {Direction::either, 1, pi, Direction::downward},
      {Direction::either, 2, 2 * pi, Direction::upward},
      {Direction::either, 5, 5 * pi, Direction::downward},
      {Direction::upward, 1, 2 * pi, Direction::upward},
      {Direction::downward, 2, 3 * pi, Direction::downward},
      {Direction::upward, 3, 6 * pi, Direction::upward},
  };
  for (const Case& c : cases) {
    const dynamics::CrossingSearch search{0.01, 100.0, c.direction};
    const auto found = dynamics::kth_crossing(Circle{1, 0, 0, 1}, 0.0, c.k, search, circle_step,
                                              [](const Circle&) { return false; });
    ASSERT_TRUE(found.has_value()) << c.k;
    EXPECT_NEAR(found->t, c.t, 2e-10 * c.t) << c.k;
    EXPECT_EQ(found->direction, c.seen) << c.k;
    EXPECT_LT(std::fabs(found->state[1]), 1e-15) << c.k;        // y on the axis
    EXPECT_NEAR(std::fabs(found->state[0]), 1.0, 1e-9) << c.k;  // x = +-1 there
    EXPECT_LT(found->t, found->step_end_t);
    EXPECT_LE(found->step_end_t - found->t, 0.01);
    // DOP853's controlled steps at the tolerance 1e-12, refined the same
    // way: as close (a crossing at the step's end would be off by up to a
    // step, here some 0.1).
    const dynamics::AdaptiveCrossingSearch adaptive{1e-12, 100.0, c.direction};
    const auto on_dop853 = dynamics::kth_crossing_adaptive(
        Circle{1, 0, 0, 1}, 0.0, c.k, adaptive, CircleRates{}, [](const Circle&) { return false; });
    ASSERT_TRUE(on_dop853.has_value()) << c.k;
    EXPECT_NEAR(on_dop853->t, c.t, 1e-10 * c.t) << c.k;
    EXPECT_EQ(on_dop853->direction, c.seen) << c.k;
    EXPECT_LT(std::fabs(on_dop853->state[1]), 1e-15) << c.k;
    EXPECT_GT(on_dop853->step_end_t, on_dop853->t) << c.k;
  }
}

// A start on the axis is no crossing; a start just off it, on the side it
// leaves, crosses at once.
TEST(Crossing, StartOnTheAxisIsNoCrossing) {
  const dynamics::CrossingSearch search{0.01, 100.0, Direction::either};
  const auto on = dynamics::next_crossing(Circle{1, 0, 0, 1}, 0.0, search, circle_step);
  ASSERT_TRUE(on.has_value());
  EXPECT_NEAR(on->t, pi, 1e-9);
  // From (cos 1e-3, -sin 1e-3) moving up: the axis at t = 1e-3.
  const auto off = dynamics::next_crossing(
      Circle{std::cos(-1e-3), std::sin(-1e-3), -std::sin(-1e-3), std::cos(-1e-3)}, 0.0, search,
      circle_step);
  ASSERT_TRUE(off.has_value());
  EXPECT_NEAR(off->t, 1e-3, 1e-13);
  EXPECT_EQ(off->steps, 1);
  EXPECT_EQ(off->direction, Direction::upward);
}

// Nothing before the time limit, or where the search is told to stop.
TEST(Crossing, NothingBeforeTheLimitOrAStop) {
  const dynamics::CrossingSearch short_search{0.01, 3.0, Direction::either};
  EXPECT_FALSE(dynamics::next_crossing(Circle{1, 0, 0, 1}, 0.0, short_search, circle_step));
  const dynamics::CrossingSearch search{0.01, 100.0, Direction::either};
  int steps = 0;
  const auto stopped = dynamics::next_crossing(Circle{1, 0, 0, 1}, 0.0, search, circle_step,
                                               [&](const Circle&) { return ++steps == 50; });
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(steps, 50);
}

// The search's start time is added to the crossing's.
TEST(Crossing, TimesCountFromTheStart) {
  const dynamics::CrossingSearch search{0.01, 200.0, Direction::either};
  const auto c = dynamics::next_crossing(Circle{1, 0, 0, 1}, 100.0, search, circle_step);
  ASSERT_TRUE(c.has_value());
  EXPECT_NEAR(c->t, 100.0 + pi, 1e-9);
}

}  // namespace
