// Minima of a sampled squared distance, on straight passes where the exact
// answer is known: the point moves at speed v and misses by b at time t0.
#include "accuracy/minimum.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using selvorin::accuracy::Approach;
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

}  // namespace
