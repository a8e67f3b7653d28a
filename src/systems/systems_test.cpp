/*
 * Holds the table of systems to two standards: the built-in pair must equal the run's own
 * constants exactly, and each entry must satisfy the rules that make a pair of bodies possible.
 */
#include "systems/systems.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "selvorin/constants.hpp"

namespace {

TEST(Systems, TheBuiltInPairIsTheRunsOwn) {
  const systems::System& em = systems::earth_moon();
  EXPECT_EQ(em.name, "earth-moon");
  EXPECT_EQ(em.mu, selvorin::earth_moon_mu);
  EXPECT_EQ(em.distance, selvorin::miles_per_distance_unit);
  EXPECT_EQ(em.days_per_time_unit, selvorin::days_per_time_unit);
  EXPECT_EQ(em.primary_radius, selvorin::earth_radius_miles);
  // Compares addresses: find() must return the table's own entry, not a copy. A mere beginning of
  // a name, as below, finds nothing.
  EXPECT_EQ(systems::find("earth-moon"), &em);
  EXPECT_EQ(systems::find("earth"), nullptr);
}

TEST(Systems, EachEntryIsWhole) {
  std::set<std::string> names;
  for (const systems::System& s : systems::table()) {
    SCOPED_TRACE(std::string(s.name));
    // find() stops at the first match, so a second entry of the same name could never be reached.
    EXPECT_TRUE(names.insert(std::string(s.name)).second) << "named twice";
    EXPECT_GT(s.mu, 0);
    EXPECT_LE(s.mu, 0.5);
    EXPECT_GT(s.distance, s.primary_radius + s.secondary_radius);
    EXPECT_GT(s.primary_radius, 0);
    EXPECT_GT(s.secondary_radius, 0);
    EXPECT_FALSE(s.source.empty());
    // The time unit is the period over 2 pi (checked in plain double: the
    // table's value was worked out to 30 digits).
    EXPECT_NEAR(s.days_per_time_unit * 2 * 3.14159265358979323846 / s.period_days, 1, 1e-12);
  }
}

}  // namespace
