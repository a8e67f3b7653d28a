// The two closest-approach searches: strict improvement, the earlier step on
// a tie, and the return search only after step 1000; the distances against
// their operations written out, and the searches against taking every root.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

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

// Two positions, the second closer to the Earth by a square a few units
// smaller and a root one unit smaller, whose square in double, before it is
// lowered, is not below the first's: a soft_ext search that left out the
// lowering would skip the second. Made by tools/reference/estimate_cases.py
// (its search rows: x1, y1, x2, y2, the square and the distance at the
// second, from the exact reference).
TEST(Searches, ASquareThatTiesInDoubleStillComesCloser) {
  struct Case {
    double x1, y1, x2, y2, squared, distance;
  };
  const Case cases[] = {
      {-0x1.0ced558a50e33p-5, 0x1.261b16128b575p-4, -0x1.0ced558a50e39p-5, 0x1.261b16128b574p-4,
       0x1.6df6b66efa7f1p-8, 0x1.321535d348fffp-4},
      {-0x1.b2fd0da5bdc92p-4, 0x1.6ea7b15204806p-5, -0x1.b2fd0da5bdc90p-4, 0x1.6ea7b1520480bp-5,
       0x1.639c594a9d1fep-7, 0x1.aab3246c8cfffp-4},
      {0x1.0e9da56be2626p-4, 0x1.5ef72b9088a30p-5, 0x1.0e9da56be2624p-4, 0x1.5ef72b9088a36p-5,
       0x1.0483596fe6a77p-7, 0x1.6d3749452afffp-4},
      {-0x1.10d7d6ebf109fp-4, 0x1.1be51a021fabep-4, -0x1.10d7d6ebf10a1p-4, 0x1.1be51a021fabcp-4,
       0x1.fd5ebcda07073p-8, 0x1.691b8f34a7fffp-4},
  };
  selvorin::set_mass_fractions();
  for (const Case& c : cases) {
    selvorin::SearchesOver<int> soft;
    update_searches<numeric::soft_ext>(soft, 1, at(c.x1, c.y1), 10);
    update_searches<numeric::soft_ext>(soft, 2, at(c.x2, c.y2), 10);
    EXPECT_EQ(soft.mintime, 2) << std::hexfloat << "x2 " << c.x2 << " y2 " << c.y2;
    EXPECT_EQ(soft.minmag, c.distance) << std::hexfloat << soft.minmag;
    EXPECT_EQ(soft.minmag_squared, c.squared) << std::hexfloat << soft.minmag_squared;
#if SELVORIN_HAVE_X87
    selvorin::SearchesOver<int> hard;
    update_searches<long double>(hard, 1, at(c.x1, c.y1), 10);
    update_searches<long double>(hard, 2, at(c.x2, c.y2), 10);
    EXPECT_EQ(hard.mintime, 2) << "the x87's, x2 " << c.x2;
    EXPECT_EQ(hard.minmag, c.distance) << "the x87's, x2 " << c.x2;
#endif
  }
}

TEST(Searches, ReturnSearchStartsAfterStepOneThousand) {
  selvorin::set_mass_fractions();
  Searches s;
  update_searches(s, 1000, at(1.2, 0.0));  // back at the start, but too early
  EXPECT_EQ(s.minclos, 0);
  EXPECT_EQ(s.closmag, std::numeric_limits<double>::infinity());  // no step looked at
  update_searches(s, 1001, at(1.25, 0.0));
  EXPECT_EQ(s.minclos, 1001);
  EXPECT_EQ(s.closmag, numeric::to_double(numeric::ext(1.25) - 1.2));
}

// Far from both points, farther than any placeholder: each search's result is
// the least distance of the steps it looked at, never a value of its own.
TEST(Searches, TheMinimumIsAPointOfTheRun) {
  selvorin::set_mass_fractions();
  struct Case {
    double x, y;
  } far[] = {{15, 0}, {-11, 0}, {-20, 1}, {13.2, 5}, {30, 30}};
  Searches s;
  for (std::int16_t i = 1; i <= 5; ++i) update_searches(s, i, at(far[i - 1].x, far[i - 1].y), 2);
  EXPECT_EQ(s.mintime, 2);  // |-11 + mu|
  EXPECT_EQ(s.minmag, 10.98787143723468769);
  EXPECT_EQ(s.minclos, 4);  // after step 2 only: sqrt(12^2 + 5^2)
  EXPECT_EQ(s.closmag, 13.0);
}

}  // namespace

namespace {

using selvorin::earth_distance;
using selvorin::earth_distance_squared;
using selvorin::start_distance;
using selvorin::start_distance_squared;

// The distances written out operation by operation in the extended type T,
// each rounding to double where the report makes it: a - b of two doubles,
// the sum of their squares and its root, each rounded to 64 bits and then
// to double. The reference the distance functions and the searches are held
// to.
template <class T>
double ref_difference(double a, double b) {
  return numeric::to_double(T(a) - T(b));
}

template <class T>
double ref_sum_of_squares(double a, double b) {
  return numeric::to_double(T(a) * T(a) + T(b) * T(b));
}

template <class T>
double ref_root(double squared) {
  using std::sqrt;
  return numeric::to_double(sqrt(T(squared)));
}

template <class T>
double ref_earth_squared(double x, double y) {
  return ref_sum_of_squares<T>(numeric::to_double(T(x) + T(mu)), y);
}

template <class T>
double ref_start_squared(double x, double y, double x0, double y0) {
  return ref_sum_of_squares<T>(ref_difference<T>(x, x0), ref_difference<T>(y, y0));
}

// The searches the long way: every root taken, strict improvement, the
// return search after step `after` only.
template <class T>
Searches ref_searches(const std::vector<std::array<double, 2>>& positions, std::int16_t after,
                      double from_x, double from_y) {
  Searches s;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const auto i = static_cast<std::int16_t>(k + 1);
    const auto [x, y] = positions[k];
    const double to_earth = ref_root<T>(ref_earth_squared<T>(x, y));
    if (to_earth < s.minmag) {
      s.minmag = to_earth;
      s.mintime = i;
    }
    if (i <= after) continue;
    const double to_start = ref_root<T>(ref_start_squared<T>(x, y, from_x, from_y));
    if (to_start < s.closmag) {
      s.closmag = to_start;
      s.minclos = i;
    }
  }
  return s;
}

template <class T>
class Distances : public ::testing::Test {
 protected:
  void SetUp() override { selvorin::set_mass_fractions(); }
};

#if SELVORIN_HAVE_X87
using ExtendedTypes = ::testing::Types<numeric::soft_ext, long double>;
#else
using ExtendedTypes = ::testing::Types<numeric::soft_ext>;
#endif
TYPED_TEST_SUITE(Distances, ExtendedTypes);

// Both distances and their squares, bit for bit, at points near and far,
// zeros of either sign, a centre off the axis and one at the origin (a zero
// difference's term taken as the square of the other coordinate).
TYPED_TEST(Distances, MatchTheOperationsWrittenOut) {
  using T = TypeParam;
  const double pts[][4] = {
      // x, y, x0, y0
      {1.2, 0.0, 1.2, 0.0},
      {0.5, -0.25, 1.2, 0.0},
      {-0.0, -0.0, 1.2, -0.0},
      {-mu, 0.0, 0.0, 0.0},
      {-mu, 1e-300, -0.0, 0.0},
      {0.1, 0.2, 0.0, -0.0},
      {-1.0, 0.75, 0.3, 0.125},
      {1.2000000000000002, 3e-17, 1.2, -1e-17},
      {123456.75, -98765.5, -2.5, 1e5},
      {0.987654321, 1e-9, 0.987654320, 0.0},
  };
  for (const auto& p : pts) {
    SCOPED_TRACE(::testing::Message() << p[0] << ", " << p[1] << " from " << p[2] << ", " << p[3]);
    const double to_earth = ref_earth_squared<T>(p[0], p[1]);
    const double to_start = ref_start_squared<T>(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(earth_distance_squared<T>(p[0], p[1]), to_earth);
    EXPECT_EQ(earth_distance<T>(p[0], p[1]), ref_root<T>(to_earth));
    EXPECT_EQ(start_distance_squared<T>(p[0], p[1], p[2], p[3]), to_start);
    EXPECT_EQ(start_distance<T>(p[0], p[1], p[2], p[3]), ref_root<T>(to_start));
  }
}

struct SearchCase {
  const char* what;
  std::int16_t after;
  std::vector<std::array<double, 2>> positions;  // after steps 1, 2, ...
  double from_x = selvorin::start_x;
  double from_y = selvorin::start_y;
};

// Runs a case through update_searches and through the long way.
template <class T>
void expect_as_every_root_taken(const SearchCase& c) {
  SCOPED_TRACE(c.what);
  Searches s;
  s.from_x = c.from_x;
  s.from_y = c.from_y;
  for (std::size_t k = 0; k < c.positions.size(); ++k) {
    const auto [x, y] = c.positions[k];
    update_searches<T>(s, static_cast<std::int16_t>(k + 1), at(x, y), c.after);
  }
  const Searches want = ref_searches<T>(c.positions, c.after, c.from_x, c.from_y);
  EXPECT_EQ(s.mintime, want.mintime);
  EXPECT_EQ(s.minmag, want.minmag);
  EXPECT_EQ(s.minclos, want.minclos);
  EXPECT_EQ(s.closmag, want.closmag);
}

// The searches give what taking every root gives, on sequences made to
// trip a search that skips roots wrongly: equal distances, distances that
// fall (and so do their squares), distances above the root of the starting
// 10, two squares that differ but whose roots round alike, in either order
// (the earlier step stays), and a root smaller by its last place.
TYPED_TEST(Distances, SearchesAsIfEveryRootWereTaken) {
  using T = TypeParam;
  // (x, 1) at x + mu = 0 and at x + mu about 2^-26: squares 1 and 1 + 2^-52,
  // both with the root 1; likewise (1.2 + about 2^-26, 1) from the start.
  const double earth_alike[2] = {-mu, 0x1p-26 - mu};
  const double start_alike[2] = {1.2, 1.2 + 0x1p-26};
  ASSERT_LT(ref_earth_squared<T>(earth_alike[0], 1.0), ref_earth_squared<T>(earth_alike[1], 1.0));
  ASSERT_EQ(ref_root<T>(ref_earth_squared<T>(earth_alike[0], 1.0)),
            ref_root<T>(ref_earth_squared<T>(earth_alike[1], 1.0)));
  ASSERT_LT(ref_start_squared<T>(start_alike[0], 1.0, 1.2, 0.0),
            ref_start_squared<T>(start_alike[1], 1.0, 1.2, 0.0));
  ASSERT_EQ(ref_root<T>(ref_start_squared<T>(start_alike[0], 1.0, 1.2, 0.0)),
            ref_root<T>(ref_start_squared<T>(start_alike[1], 1.0, 1.2, 0.0)));

  // And by as little the other way: squares about 1 + 2^-50 and 1 + 2^-51,
  // the second root the last place below the first.
  const double earth_hair[2] = {0x1p-25 - mu, 0x1.6a09e667f3bcdp-26 - mu};
  const double start_hair[2] = {1.2 + 0x1p-25, 1.2 + 0x1.6a09e667f3bcdp-26};
  ASSERT_LT(ref_root<T>(ref_earth_squared<T>(earth_hair[1], 1.0)),
            ref_root<T>(ref_earth_squared<T>(earth_hair[0], 1.0)));
  ASSERT_LT(ref_root<T>(ref_start_squared<T>(start_hair[1], 1.0, 1.2, 0.0)),
            ref_root<T>(ref_start_squared<T>(start_hair[0], 1.0, 1.2, 0.0)));

  const SearchCase cases[] = {
      {"equal distances, mirrored", 0, {{0.5, 0.25}, {0.5, -0.25}, {0.5, 0.25}}},
      {"falling distances", 0, {{3.0, 2.0}, {2.5, 1.5}, {2.0, 1.0}, {1.5, 0.5}, {1.25, 0.1}}},
      {"rising, then falling", 0, {{1.3, 0.1}, {2.0, 0.5}, {3.0, 1.0}, {1.7, 0.2}, {1.28, 0.05}}},
      {"distances between the root of 10 and 10",
       0,
       {{9.0, 0.0}, {9.5, 0.0}, {8.0, 0.0}, {-5.0, 4.0}}},
      {"roots alike, the larger square first",
       0,
       {{earth_alike[1], 1.0},
        {earth_alike[0], 1.0},
        {start_alike[1], 1.0},
        {start_alike[0], 1.0}}},
      {"roots alike, the smaller square first",
       0,
       {{earth_alike[0], 1.0},
        {earth_alike[1], 1.0},
        {start_alike[0], 1.0},
        {start_alike[1], 1.0}}},
      {"closer by the last place",
       0,
       {{earth_hair[0], 1.0}, {earth_hair[1], 1.0}, {start_hair[0], 1.0}, {start_hair[1], 1.0}}},
      {"back at the start before the cut",
       3,
       {{1.5, 0.0}, {1.2, 0.0}, {1.2, 0.0}, {1.3, 0.0}, {1.25, 0.0}}},
      {"no step after the cut", 4, {{1.5, 0.0}, {1.2, 0.0}, {0.5, 0.0}, {1.2, 0.0}}},
      {"another start", 1, {{0.0, 0.5}, {0.25, 0.5}, {0.1, 0.25}, {0.25, 0.5}}, 0.25, 0.5},
  };
  for (const SearchCase& c : cases) expect_as_every_root_taken<T>(c);

  // A NaN never comes closer, before the first distance or after it.
  // soft_ext takes a NaN as a fault; the x87, its traps off as here, carries
  // it on.
  if constexpr (!numeric::is_soft<T>) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    expect_as_every_root_taken<T>(
        {"NaN positions", 0, {{nan, 0.0}, {0.5, 0.25}, {nan, nan}, {0.4, 0.2}, {0.0, nan}}});
  }
}

// The same over the built-in run's own positions.
TYPED_TEST(Distances, SearchesTheRunAsIfEveryRootWereTaken) {
  using T = TypeParam;
  matrix X{};
  selvorin::set_initial_state(X);
  SearchCase run{"the built-in run", selvorin::return_after, {}};
  for (int i = 1; i <= selvorin::steps; ++i) {
    rk<T>(selvorin::state_slots, X, selvorin::step_size, 1);
    run.positions.push_back({X.M[2], X.M[3]});
  }
  expect_as_every_root_taken<T>(run);
}

}  // namespace
