/*
 * Tests how command-line options become a pair of bodies. Option codes and values go one at a time
 * through take(), which answers with a complaint or an empty string; choice() then combines what
 * was taken, or gives nothing and fills the caller's string with the reason. The helper chosen()
 * runs both steps for the tests of whole combinations. The number grouping and the printed list
 * are checked on their own.
 */
#include "systems/choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using systems::ChoiceOptions;

struct Given {
  int code;
  const char* value;
};

// Each option's values, good and bad: what take() says of them.
TEST(Choice, EachValueIsCheckedAsItComes) {
  struct Case {
    int code;
    const char* value;
    const char* wrong;  // "" when good
  } cases[] = {
      {systems::system_option, "sun-jupiter", ""},
      {systems::system_option, "venus", "no such system (--list-systems shows them)"},
      {systems::system_option, "", "no such system (--list-systems shows them)"},
      {systems::mu_option, "0.5", ""},
      {systems::mu_option, "+0", ""},
      {systems::mu_option, "0.6", "must lie from 0 to 0.5"},
      {systems::mu_option, "-1e-300", "must lie from 0 to 0.5"},
      {systems::mu_option, "moon", "not a number"},
      {systems::mu_option, "inf", "not a finite number"},
      {systems::radii_option, "0.01,0.002", ""},
      {systems::radii_option, "0,0", ""},
      {systems::radii_option, "0.01", "needs two radii R1,R2"},
      {systems::radii_option, "1,2,3", "needs two radii R1,R2"},
      {systems::radii_option, "1,x", "R2 'x' is not a number"},
      {systems::radii_option, "-1,2", "R1 '-1' is below 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh object for each row, so that a value taken by one row cannot affect the next.
    ChoiceOptions options;
    EXPECT_EQ(options.take(c.code, c.value), c.wrong);
  }
}

// A value refused by take() fails the test here but does not stop it, so `wrong` is left for what
// choice() says of the combination.
std::optional<systems::Choice> chosen(const std::vector<Given>& given, std::string& wrong) {
  ChoiceOptions options;
  for (const Given& g : given) EXPECT_EQ(options.take(g.code, g.value), "");
  return options.choice(wrong);
}

TEST(Choice, NoOptionIsTheBuiltInPair) {
  std::string wrong;
  const auto choice = chosen({}, wrong);
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->is_earth_moon());
  EXPECT_EQ(choice->system.mu, systems::earth_moon().mu);
  // 4000 / 238000 and 1080 / 238000, each rounded once (mpmath, 30 digits:
  // 0.0168067226890756302521008403361, 0.00453781512605042016806722689076).
  EXPECT_EQ(choice->primary_radius(), 0.01680672268907563);
  EXPECT_EQ(choice->secondary_radius(), 0.004537815126050420);
}

// The given mu replaces the table's 0.01212856276531231, while the miles and the radii stay.
// is_earth_moon() must therefore not depend on mu.
TEST(Choice, MuKeepsTheSystemsNamesAndUnits) {
  std::string wrong;
  const auto choice =
      chosen({{systems::system_option, "earth-moon"}, {systems::mu_option, "0.012277471"}}, wrong);
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->is_earth_moon());
  EXPECT_EQ(choice->system.mu, 0.012277471);
  EXPECT_EQ(choice->system.length_unit, "miles");
  EXPECT_TRUE(choice->has_radii);
}

TEST(Choice, MuAloneIsAPairOfItsOwn) {
  std::string wrong;
  auto choice = chosen({{systems::mu_option, "0.1"}}, wrong);
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->normalized);
  EXPECT_FALSE(choice->is_earth_moon());
  // A radius of 0 may also be given on purpose ("0,0" is accepted above), so has_radii, not the
  // value 0, tells that none were given.
  EXPECT_FALSE(choice->has_radii);
  EXPECT_EQ(choice->system.primary, "primary");
  EXPECT_EQ(choice->system.secondary, "secondary");
  EXPECT_EQ(choice->primary_radius(), 0);
  // The radii are taken before mu here: their unit must not depend on the order of the options.
  choice = chosen({{systems::radii_option, "0.02,0.01"}, {systems::mu_option, "0.1"}}, wrong);
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->has_radii);
  EXPECT_EQ(choice->primary_radius(), 0.02);  // in distance units as given
  EXPECT_EQ(choice->secondary_radius(), 0.01);
}

// Both cases sit exactly on the limit, where the bodies touch: 0.5 + 0.5 = 1 distance unit, and
// 200000 + 38000 = 238000 miles. With no system or mu given, the radii are measured against the
// built-in pair's distance.
TEST(Choice, RadiiThatOverlapAreRefused) {
  std::string wrong;
  EXPECT_FALSE(chosen({{systems::mu_option, "0.1"}, {systems::radii_option, "0.5,0.5"}}, wrong));
  EXPECT_EQ(wrong,
            "--radii 0.5,0.5: the bodies would overlap (R1 + R2 is not below the distance "
            "between them, 1 distance units)");
  EXPECT_FALSE(chosen({{systems::radii_option, "200000,38000"}}, wrong));
  EXPECT_EQ(wrong,
            "--radii 200000,38000: the bodies would overlap (R1 + R2 is not below the "
            "distance between them, 238,000 miles)");
}

// Commas go only into the whole part, from four digits on: 999 stays, 1000 becomes 1,000. The sign
// is not counted as a digit, and decimals are never grouped.
TEST(Choice, NumbersGroupedByThousands) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {238000, "238,000"},   {778.479e6, "778,479,000"},
      {4.35, "4.35"},        {695700, "695,700"},
      {999, "999"},          {1000, "1,000"},
      {-1234.5, "-1,234.5"}, {689.5529557355717, "689.5529557355717"},
      {1e-5, "0.00001"},     {1e300, "1e+300"},  // a large exponent is left as it is
  };
  for (const Case& c : cases) EXPECT_EQ(systems::grouped(c.value), c.text);
}

TEST(Choice, TheListNamesEverySystemAndItsSource) {
  const std::string list = systems::list_text();
  // Walks the table itself, so a system added there is checked without a change here.
  for (const systems::System& s : systems::table()) {
    EXPECT_NE(list.find(std::string(s.name) + ": " + std::string(s.primary) + " and "),
              std::string::npos);
    EXPECT_NE(list.find(std::string(s.source)), std::string::npos);
  }
  EXPECT_NE(list.find("earth-moon: Earth and Moon, mu 0.01212856276531231, 238,000 miles apart"),
            std::string::npos);
}

}  // namespace
