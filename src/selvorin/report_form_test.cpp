// The report's lines for other systems: the system line read back, the
// summary in a system's names and units, the impact and energy lines.
#include "selvorin/report_form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace form = selvorin::report_form;

// Builds a Choice in normalized units for the tests below, with or without radii. Without them,
// has_radii is false and both radii are 0, so the fields agree with a line that ends in "no radii"
// and can be compared after reading back.
systems::Choice pair_of_its_own(bool radii) {
  systems::Choice choice;
  choice.normalized = true;
  choice.has_radii = radii;
  choice.system = {"",
                   "primary",
                   "secondary",
                   0.1,
                   "distance units",
                   1,
                   0,
                   0,
                   radii ? 0.015625 : 0,
                   radii ? 0.001 : 0,
                   ""};
  return choice;
}

// Writes each choice with system_line, reads the line into a fresh Choice and compares field by
// field. The doubles are compared exactly, which holds because each number is written in the
// shortest form that reads back. The mass fraction is left out, since parse_system_line does not
// set it.
TEST(SystemLine, ReadsBackEveryKind) {
  std::vector<systems::Choice> choices;
  // The table's systems go in first and in table order; the check on choices[2] below relies on
  // sun-jupiter being the third.
  for (const systems::System& s : systems::table()) {
    systems::Choice c;
    c.system = s;
    choices.push_back(c);
  }
  choices.push_back(pair_of_its_own(false));
  choices.push_back(pair_of_its_own(true));
  // One radius of 0 with has_radii left alone: a zero radius must come back as a number and not
  // turn the line into one without radii.
  systems::Choice changed_radii;
  changed_radii.system = *systems::find("saturn-titan");
  changed_radii.system.primary_radius = 0;
  choices.push_back(changed_radii);
  for (const systems::Choice& c : choices) {
    const std::string line = form::system_line(c);
    SCOPED_TRACE(line);
    // Only the six letters of "system" are compared, without the constant's trailing space,
    // because a pair without a name writes "system:" with the colon directly after the word.
    ASSERT_TRUE(line.starts_with(form::system_line_start.substr(0, 6)));
    systems::Choice read;
    ASSERT_TRUE(form::parse_system_line(line, read));
    EXPECT_EQ(read.normalized, c.normalized);
    EXPECT_EQ(read.has_radii, c.has_radii);
    EXPECT_EQ(read.system.name, c.system.name);
    EXPECT_EQ(read.system.primary, c.system.primary);
    EXPECT_EQ(read.system.secondary, c.system.secondary);
    EXPECT_EQ(read.system.length_unit, c.system.length_unit);
    EXPECT_EQ(read.system.distance, c.system.distance);
    EXPECT_EQ(read.system.days_per_time_unit, c.system.days_per_time_unit);
    EXPECT_EQ(read.system.primary_radius, c.system.primary_radius);
    EXPECT_EQ(read.system.secondary_radius, c.system.secondary_radius);
  }
  EXPECT_EQ(form::system_line(choices[2]),
            "system sun-jupiter: Sun and Jupiter, 1 distance unit = 778479000 km, 1 time unit "
            "= 689.5529557355717 days, radii 695700 and 69911 km");
  EXPECT_EQ(form::system_line(pair_of_its_own(false)),
            "system: primary and secondary, normalized units, no radii");
}

TEST(SystemLine, RefusesWhatIsNotOne) {
  // The last four lines spoil the normalized form: a radius that is no number, a missing radii
  // clause, names other than primary and secondary, and a run line in place of a system line.
  const char* lines[] = {
      "system venus: Venus and Moon, 1 distance unit = 1 km, 1 time unit = 1 days, no radii",
      // names or units that are not the system's
      "system sun-jupiter: Sun and Saturn, 1 distance unit = 778479000 km, 1 time unit = 1 "
      "days, no radii",
      "system sun-jupiter: Sun and Jupiter, 1 distance unit = 778479000 miles, 1 time unit = "
      "1 days, no radii",
      "system sun-jupiter: Sun and Jupiter, 1 distance unit = -1 km, 1 time unit = 1 days, "
      "no radii",
      "system: primary and secondary, normalized units, radii 1 and x distance units",
      "system: primary and secondary, normalized units",
      "system: Earth and Moon, normalized units, no radii",
      "mass fraction mu = 0.1",
  };
  for (const char* line : lines) {
    systems::Choice read;
    EXPECT_FALSE(form::parse_system_line(line, read)) << line;
  }
}

TEST(SummaryForm, TheBuiltInPairsIsTheReports) {
  const auto lines = form::summary_lines_for(systems::Choice());
  // The sizes must agree before the loop, which indexes both lists with the same k.
  ASSERT_EQ(lines.size(), std::size(form::summary_lines));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].before, form::summary_lines[k].before);
    EXPECT_EQ(lines[k].figure, form::summary_lines[k].figure);
    EXPECT_EQ(lines[k].after, form::summary_lines[k].after);
  }
}

TEST(SummaryForm, AnotherSystemInItsNamesAndUnits) {
  systems::Choice jupiter;
  jupiter.system = *systems::find("sun-jupiter");
  // Each figure's value is its own index, so a printed number tells which Figure the line took:
  // 5.00000 must stand in the surface line, as surface_miles is 5. The 0 belongs to Figure::none
  // and is not printed.
  double figures[form::figure_count] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The distance unit has thousands separators here, 778,479,000, while the radius in the surface
  // title stays 695700 and the system line writes 778479000.
  EXPECT_EQ(form::summary_text(figures, jupiter),
            "Closest approach to Sun (periapsis):\n"
            "===========================\n"
            "normalized time (1 time unit = 689.5529557355717 days) :         1.00000\n"
            "real time :         2.00000 days\n"
            "Distance to center of Sun at periapsis:\n"
            "---------------------------------------\n"
            "normalized distance (1 distance unit = 778,479,000 km) :         3.00000\n"
            "real distance :         4.00000 km\n"
            "Distance to surface of Sun (R=695700 km) at periapsis:\n"
            "------------------------------------------------------\n"
            "real distance :         5.00000 km\n"
            "\n\n\n"
            "Closest approach to original position:\n"
            "======================================\n"
            "normalized time (1 time unit = 689.5529557355717 days) :         6.00000\n"
            "real time :         7.00000 days\n"
            "Distance to original position at this time:\n"
            "-------------------------------------------\n"
            "normalized distance (1 distance unit = 778,479,000 km) :         8.00000\n"
            "real distance :         9.00000 km\n");
}

TEST(SummaryForm, NormalizedUnitsInTheBuiltInColumns) {
  const auto built_in = form::summary_lines_for(systems::Choice());
  const auto own = form::summary_lines_for(pair_of_its_own(true));
  for (const auto& line : own) {
    EXPECT_EQ(line.after, "") << line.before;  // no unit: no line in real units
    if (line.figure == form::Figure::none) continue;
    const auto same = std::find_if(built_in.begin(), built_in.end(),
                                   [&](const auto& b) { return b.figure == line.figure; });
    ASSERT_NE(same, built_in.end());
    // The number follows `before` directly in a fixed width, so equal lengths keep it in the
    // built-in report's column.
    EXPECT_EQ(line.before.size(), same->before.size()) << line.before;
    EXPECT_TRUE(line.before.starts_with(same->before.substr(0, 16))) << line.before;
  }
  // The block's title counts as two lines, the text and its rule, so 2 + 3 + 2 = 7 of the 22 lines
  // go and 15 stay, even though this pair has radii.
  EXPECT_EQ(own.size(), built_in.size() - 7);  // two days, three distances, their block's title
}

TEST(ImpactLine, TheBodyTheTimeAndThePlace) {
  systems::Choice earth_moon;
  EXPECT_EQ(form::impact_line(earth_moon, true, 1234, 1.234, 5.3679, 0.98, 0.001),
            "impact on Moon at step 1234, t = 1.23400 time units (5.36790 days), (x, y) = "
            "(0.98000, 0.00100)");
  // At five decimals -0.0000049 rounds to zero and loses its sign, while -0.007 and -0.1 keep
  // theirs. The days argument does not appear in normalized units.
  EXPECT_EQ(form::impact_line(pair_of_its_own(true), false, 7, -0.007, 0, -0.1, -0.0000049),
            "impact on primary at step 7, t = -0.00700 time units, (x, y) = (-0.10000, "
            "0.00000)");  // no minus on a zero, as the trace rows
}

}  // namespace
