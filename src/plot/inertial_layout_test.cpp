// The picture in the inertial frame: every position turned by the angle the
// report's frame has turned by at its time, the Moon and the Earth on their
// circles where they are at the start and at the end, the day ticks on the
// path, and the labels inside the plot and apart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/inertial_layout.hpp"
#include "plot/test_rects.hpp"
#include "selvorin/constants.hpp"

namespace {

using plot::InertialLayout;
using plot::Point;
using plot::Rect;
using plot::testing::overlap;
using plot::testing::within;
constexpr double pi = std::numbers::pi;

TEST(InertialFrame, TurnsAPlaceByItsTime) {
  // By quarter turns, by hand: a quarter turn takes (x, y) to (-y, x).
  struct Case {
    double x, y, t, want_x, want_y;
  } cases[] = {
      {3, 4, 0, 3, 4},
      {1, 0, pi / 2, 0, 1},
      {0, 1, pi / 2, -1, 0},
      {1, 2, pi, -1, -2},
      {1, 2, 3 * pi / 2, 2, -1},
      {1, 0, -pi / 2, 0, -1},
      {2, 0, pi / 4, std::sqrt(2.0), std::sqrt(2.0)},
      {1.5, -0.5, 2 * pi, 1.5, -0.5},
  };
  for (const Case& c : cases) {
    const plot::SpacePoint p = plot::to_inertial(c.x, c.y, c.t);
    EXPECT_NEAR(p.x, c.want_x, 1e-12) << c.x << "," << c.y << " at " << c.t;
    EXPECT_NEAR(p.y, c.want_y, 1e-12) << c.x << "," << c.y << " at " << c.t;
  }
}

// A run of other numbers than the built-in ones: three rows a quarter turn
// apart (ten steps of pi / 20), each at (x, y) = (0.5, 0.25) of the report's
// frame, and cut short (no summary).
plot::ParsedReport quarter_turns(double step = pi / 20) {
  plot::ParsedReport report;
  report.run.mu = 0.1;
  report.run.start_x = 0.8;
  report.run.start_y = -0.2;
  report.run.step = step;
  report.run.steps = 40;
  report.run.every = 10;
  report.trace = {{10, 0.5, 0.25}, {20, 0.5, 0.25}, {30, 0.5, 0.25}};
  return report;
}

void expect_at(const plot::Frame& f, Point p, double x, double y, const std::string& what) {
  EXPECT_NEAR(p.x, f.px(x), 1e-6) << what;
  EXPECT_NEAR(p.y, f.py(y), 1e-6) << what;
}

TEST(InertialLayout, PathAndBodiesWhereTheTurnPutsThem) {
  const plot::ParsedReport report = quarter_turns();
  const InertialLayout l = plot::lay_out_inertial(report, "quarter.txt");
  ASSERT_EQ(l.path.size(), 4U);  // the start and the three rows
  const plot::Frame& f = l.frame;
  EXPECT_NEAR(f.py(0) - f.py(1), f.px(1) - f.px(0), 1e-9);  // one scale, y upwards
  // The start as it is, then (0.5, 0.25) turned by a quarter, a half and
  // three quarters: (-0.25, 0.5), (-0.5, -0.25), (0.25, -0.5).
  expect_at(f, l.path[0], 0.8, -0.2, "the start");
  expect_at(f, l.start.at, 0.8, -0.2, "the start's mark");
  expect_at(f, l.path[1], -0.25, 0.5, "step 10");
  expect_at(f, l.path[2], -0.5, -0.25, "step 20");
  expect_at(f, l.path[3], 0.25, -0.5, "step 30");
  expect_at(f, l.end.at, 0.25, -0.5, "the end's mark");
  // The Moon at (1 - mu, 0) and the Earth at (-mu, 0) at the start; three
  // quarter turns later at (0, -(1 - mu)) and (0, mu).
  expect_at(f, l.moon.at, 0.9, 0, "the Moon at the start");
  expect_at(f, l.earth.at, -0.1, 0, "the Earth at the start");
  expect_at(f, l.moon_at_end.at, 0, -0.9, "the Moon at the end");
  expect_at(f, l.earth_at_end.at, 0, 0.1, "the Earth at the end");
  ASSERT_EQ(l.orbits.size(), 2U);
  for (const plot::Orbit& o : l.orbits) expect_at(f, o.circle.at, 0, 0, o.id + " centre");
  EXPECT_NEAR(l.orbits[0].circle.radius, 0.9 * f.scale, 1e-9);
  EXPECT_NEAR(l.orbits[1].circle.radius, 0.1 * f.scale, 1e-9);
  // 30 steps of pi / 20 time units, 4.35 days each: 20.5 days, so a tick on
  // each of days 1 to 20.
  ASSERT_EQ(l.day_ticks.size(), 20U);
  EXPECT_EQ(l.day_ticks.back().day, 20);
  EXPECT_NE(l.title.find("inertial"), std::string::npos) << l.title;
  EXPECT_NE(l.warning.find("cut short"), std::string::npos) << l.warning;
}

// From p to the segment a-b [px].
double distance_to(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

TEST(InertialLayout, DayTicksOnThePathAndLabelsInsideAndApart) {
  struct Drawn {
    const char* name;
    plot::ParsedReport report;
  } drawn[] = {
      {"the run's report", plot::read_report(SELVORIN_TESTDATA "/reference/selvorin.txt")},
      {"cut short", plot::read_report(SELVORIN_TESTDATA "/plot/cut_after_a_pass.txt")},
      {"far out, every body on one point",
       plot::read_report(SELVORIN_TESTDATA "/plot/far_out.txt")},
      {"at the reader's bound", plot::read_report(SELVORIN_TESTDATA "/plot/at_the_bound.txt")},
      {"Arenstorf's orbit", plot::read_report(SELVORIN_TESTDATA "/plot/arenstorf.txt")},
      {"quarter turns", quarter_turns()},
      {"quarter turns backwards in time", quarter_turns(-pi / 20)},
  };
  for (const Drawn& d : drawn) {
    const InertialLayout l = plot::lay_out_inertial(d.report, d.name);
    // Each day's tick crosses the path at its middle, on the chord between
    // the positions before and after the day (step * h * 4.35 days, below 0
    // backwards in time).
    const double days_per_step = d.report.run.step * selvorin::days_per_time_unit;
    const double end_days = d.report.trace.back().step * days_per_step;
    EXPECT_EQ(l.day_ticks.empty(), std::fabs(end_days) < 1)
        << d.name << ": " << end_days << " days";
    for (const plot::DayTick& tick : l.day_ticks) {
      EXPECT_EQ(tick.day < 0, days_per_step < 0) << d.name << ": day " << tick.day;
      std::size_t k = 0;
      while (std::fabs(d.report.trace[k].step * days_per_step) < std::abs(tick.day)) ++k;
      const Point mid{(tick.a.x + tick.b.x) / 2, (tick.a.y + tick.b.y) / 2};
      EXPECT_LT(distance_to(mid, l.path[k], l.path[k + 1]), 1e-6) << d.name << ": day " << tick.day;
    }
    const Rect plot_area{l.frame.left, l.frame.top, l.frame.width(), l.frame.height()};
    std::vector<Rect> boxes;
    for (const plot::PlacedLabel& label : l.labels) boxes.push_back(label.box);
    for (const plot::DayLabel& label : l.day_labels) boxes.push_back(label.box);
    // Each mark named on a line of its day, in a label of its own or of the
    // marks it touches ("Start: day 0", "Start, Moon and Earth: day 0"), or
    // where the plot has no room, in the legend's notes.
    std::vector<std::string> said = l.legend.notes;
    for (const plot::PlacedLabel& label : l.labels) {
      for (const plot::PlacedLabel::Line& line : label.lines) said.push_back(line.text);
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", std::fabs(end_days));
    const std::string end = (end_days < 0 ? "day \u2212" : "day ") + std::string(digits);
    const std::string end_name = d.report.summary ? "End" : "Report ends";
    const std::pair<std::string, std::string> named[] = {{"Start", "day 0"}, {"Moon", "day 0"},
                                                         {"Earth", "day 0"}, {end_name, end},
                                                         {"Moon", end},      {"Earth", end}};
    for (const auto& [name, day] : named) {
      bool found = false;
      for (const std::string& t : said) {
        found = found || (t.ends_with(": " + day) && t.find(name) != std::string::npos);
      }
      EXPECT_TRUE(found) << d.name << ": " << name << " on a line of " << day;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(within(boxes[i], plot_area)) << d.name << ": label " << i;
      EXPECT_FALSE(overlap(boxes[i], l.legend.panel)) << d.name << ": label " << i;
      for (std::size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(overlap(boxes[i], boxes[j])) << d.name << ": labels " << j << " and " << i;
      }
    }
    EXPECT_LE(l.legend.panel.x + l.legend.panel.w, l.width) << d.name;
    EXPECT_LE(l.legend.panel.y + l.legend.panel.h, l.height) << d.name;
  }
}

}  // namespace
