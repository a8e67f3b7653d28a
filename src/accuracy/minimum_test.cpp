// Minima of a sampled squared distance, on straight passes where the exact
// answer is known: the point moves at speed v and misses by b at time t0.
#include "accuracy/minimum.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using selvorin::accuracy::Approach;
using selvorin::accuracy::Arc;
using selvorin::accuracy::closest_on_arc;
using selvorin::accuracy::SampledMinimum;

TEST(SampledMinimum, StraightPassesAreFoundBetweenTheSamples) {
  struct Case {
    double miss;   // b
    double speed;  // v
    double t0;     // time of the closest point
    double dt;     // sample interval
  } const cases[] = {
      {0.25, 1.0, 3.0, 0.1},       // the closest point on a sample
      {0.25, 1.0, 3.04, 0.1},      // between two samples
      {0.0, 1.05, 6.193, 1e-3},    // through the point: the distance has a corner, its square none
      {1e-7, 1.05, 6.1934, 1e-3},  // a miss far below the spacing of the samples (1e-3)
      {0.0347, 7.5, 1.4617, 1e-5},
  };
  for (const Case& c : cases) {
    SampledMinimum finder;
    Approach found;
    int minima = 0;
    Approach last;
    for (int k = 0; k <= 2 * static_cast<int>(std::lround(c.t0 / c.dt)); ++k) {
      const double t = k * c.dt;
      const double along = c.speed * (t - c.t0);  // distance along the line from the closest point
      if (finder.add(t, c.miss * c.miss + along * along, found)) {
        ++minima;
        last = found;
      }
    }
    EXPECT_EQ(minima, 1) << "t0=" << c.t0;
    EXPECT_NEAR(last.t, c.t0, 1e-9) << "t0=" << c.t0;
    EXPECT_NEAR(last.distance, c.miss, 1e-9) << "t0=" << c.t0;
  }
}

// Circular motion p(t) = R (cos wt, sin wt) past a point c = (0, D): the
// closest point is at wt = pi/2, |D - R| away. The arc starts from a sample a
// fraction of a sample interval off it, where the parabola in time leaves an
// error of about v a dt^3 in the squared distance (5e-3 miles at the start's
// return); a straight line of the arc alone would leave R w^2 s^2 / 2.
TEST(ClosestOnArc, CircularPassesFromANearbySample) {
  struct Case {
    double radius;  // R
    double rate;    // w [radians per time unit]
    double miss;    // D - R
    double off;     // the sample's time from the closest point
  } const cases[] = {
      {0.2, 1.0, 0.0, 0.0},        // on the point, at the sample
      {0.2, 1.0, 0.0, 4.9e-6},     // through the point, just under half a 1e-5 interval off
      {0.2, 1.0, 1e-11, -3e-6},    // a miss of 2.4e-6 miles
      {0.0347, 215.0, 0.0, 2e-6},  // a perigee pass: 7.5 units per time unit
      {1.2, 0.9, -0.3, -5e-6},     // c inside the circle
  };
  const double quarter_turn = std::acos(0.0);
  for (const Case& c : cases) {
    const double t0 = quarter_turn / c.rate;
    const double t = t0 + c.off;
    const double angle = c.rate * t;
    const double w2 = c.rate * c.rate;
    const Arc arc{t,
                  c.radius * std::cos(angle),
                  c.radius * std::sin(angle),
                  -c.radius * c.rate * std::sin(angle),
                  c.radius * c.rate * std::cos(angle),
                  -w2 * c.radius * std::cos(angle),
                  -w2 * c.radius * std::sin(angle)};
    const Approach found = closest_on_arc(arc, 0, c.radius + c.miss);
    EXPECT_NEAR(found.t, t0, 1e-12) << "R=" << c.radius << " off=" << c.off;
    EXPECT_NEAR(found.distance, std::fabs(c.miss), 1e-13) << "R=" << c.radius << " off=" << c.off;
  }
}

}  // namespace
