// The converged reference against the project's stepper at its finest trial
// step: two independent computations of the same path.
#include "accuracy/converged.hpp"
#include "accuracy/published_orbit.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace selvorin::accuracy;

// The trial at 1/8 of the built-in step is off by about 7e-8 at the end
// (Richardson from the coarser trials); the one at 1/4 by 2e-6. A reference
// that integrated to the wrong time, kept the wrong sample or misstated the
// equations would be off by far more.
TEST(Converged, EndAgreesWithTheFinestTrial) {
  const Converged reference = converged_run(10.0, 1e-12);
  const Trial finest = run_trial(0.001 / 8, 80000);
  EXPECT_LT(std::hypot(reference.end[0] - finest.x, reference.end[1] - finest.y), 1e-6);
}

}  // namespace

// The start is a periodic orbit of the literature (Shampine and Gordon,
// 1975): from the published y-velocity the path must come back to the start
// at the published period. An independent 8th-order integration at tolerance
// 1e-13 returns 1.8e-13 from T; from the run's rounded vy at 6.1921693315,
// 8e-6 miles from the start. The parabola through the samples alone leaves
// about 1e-5 miles at either start; a wrong mu or start is off by far more.
TEST(Converged, PublishedStartReturnsAtThePublishedPeriod) {
  const struct {
    PlainState start;
    double t_near, t_within;         // the return's time [time units]
    double miles_least, miles_most;  // its distance from the start
  } cases[] = {
      {published_start, published_period, 1e-8, 0, 1e-7},
      {plain_start, 6.1921693315, 1e-10, 7e-6, 9e-6},
  };
  for (const auto& c : cases) {
    const Approach back = converged_run(c.start, 7.0, 1e-14).closest_return;
    EXPECT_NEAR(back.t, c.t_near, c.t_within) << "vy " << c.start[3];
    EXPECT_NEAR(back.t, published_period, 1e-8) << "vy " << c.start[3];
    const double miles = back.distance * selvorin::miles_per_distance_unit;
    EXPECT_GE(miles, c.miles_least) << "vy " << c.start[3];
    EXPECT_LE(miles, c.miles_most) << "vy " << c.start[3];
  }
}
