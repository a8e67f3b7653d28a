// The two closest-approach searches: strict improvement, the earlier step on
// a tie, and the return search only after step 1000.
#include <gtest/gtest.h>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

using selvorin::Searches;
using selvorin::update_searches;

matrix at(double x, double y) {
  matrix X{};
  X.M[2] = x;
  X.M[3] = y;
  return X;
}

TEST(Searches, FirstStepAlwaysImprovesThePerigee) {
  selvorin::set_mass_fractions();
  Searches s;
  update_searches(s, 1, at(1.2, 0.0));
  EXPECT_EQ(s.mintime, 1);
  // |1.2 + mu|, rounded as the run rounds: x + mu to double, then exact here
  EXPECT_EQ(s.minmag, numeric::to_double(numeric::ext(1.2) + mu));
}

TEST(Searches, EqualDistanceKeepsTheEarlierStep) {
  selvorin::set_mass_fractions();
  Searches s;
  update_searches(s, 1500, at(0.5, 0.25));
  update_searches(s, 1501, at(0.5, -0.25));  // the same distances, mirrored
  EXPECT_EQ(s.mintime, 1500);
  EXPECT_EQ(s.minclos, 1500);
  update_searches(s, 1502, at(0.5, 0.2));  // closer to both
  EXPECT_EQ(s.mintime, 1502);
  EXPECT_EQ(s.minclos, 1502);
  update_searches(s, 1503, at(3.0, 0.0));  // farther: nothing changes
  EXPECT_EQ(s.mintime, 1502);
  EXPECT_EQ(s.minclos, 1502);
}

TEST(Searches, ReturnSearchStartsAfterStepOneThousand) {
  selvorin::set_mass_fractions();
  Searches s;
  update_searches(s, 1000, at(1.2, 0.0));  // back at the start, but too early
  EXPECT_EQ(s.minclos, 0);
  EXPECT_EQ(s.closmag, 10.0);
  update_searches(s, 1001, at(1.25, 0.0));
  EXPECT_EQ(s.minclos, 1001);
  EXPECT_EQ(s.closmag, numeric::to_double(numeric::ext(1.25) - 1.2));
}

}  // namespace
