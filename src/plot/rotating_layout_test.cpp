// The orbit picture's layout: every label inside its frame and apart from
// the others, and the enlargement where, and only where, a pass comes near
// the Earth.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot/inertial_layout.hpp"
#include "plot/picture_style.hpp"
#include "plot/rotating_layout.hpp"
#include "plot/test_rects.hpp"
#include "selvorin/constants.hpp"
#include "svg/text.hpp"

namespace {

using plot::PictureLayout;
using plot::PlacedLabel;
using plot::Rect;
using plot::RotatingLayout;
using plot::testing::overlap;
using plot::testing::within;

struct Drawn {
  const char* name;
  std::string path;
  // The start, the end, the Earth and the Moon labelled; where all four
  // fall on one pixel amid the path, not each finds a free place.
  std::size_t least_labels = 4;
};

const Drawn reports[] = {
    {"the run's report", SELVORIN_TESTDATA "/reference/selvorin.txt"},
    {"cut short before a pass", SELVORIN_TESTDATA "/plot/cut_short.txt"},
    {"cut short after a pass", SELVORIN_TESTDATA "/plot/cut_after_a_pass.txt"},
    {"far out", SELVORIN_TESTDATA "/plot/far_out.txt"},
    {"at the reader's bound", SELVORIN_TESTDATA "/plot/at_the_bound.txt", 3},
    // Other runs: another mass fraction, start, step and interval.
    {"Arenstorf's orbit", SELVORIN_TESTDATA "/plot/arenstorf.txt"},
    {"far from the Earth", SELVORIN_TESTDATA "/plot/far_from_the_earth.txt"},
    {"many passes", SELVORIN_TESTDATA "/plot/many_passes.txt"},
};

TEST(RotatingLayout, LabelsInsideTheirFrameAndApart) {
  for (const Drawn& d : reports) {
    const plot::ParsedReport report = plot::read_report(d.path);
    const RotatingLayout l = plot::lay_out_rotating(report, d.path);
    const Rect plot_area{l.frame.left, l.frame.top, l.frame.width(), l.frame.height()};
    std::vector<Rect> boxes;
    for (const PlacedLabel& label : l.labels) boxes.push_back(label.box);
    for (const plot::DayLabel& label : l.day_labels) boxes.push_back(label.box);
    ASSERT_GE(boxes.size(), d.least_labels) << d.name;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(within(boxes[i], plot_area)) << d.name << ": label " << i;
      for (std::size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(overlap(boxes[i], boxes[j])) << d.name << ": labels " << j << " and " << i;
      }
    }
    if (!l.inset) continue;
    const std::vector<PlacedLabel>& inset = l.inset->labels;
    for (std::size_t i = 0; i < inset.size(); ++i) {
      EXPECT_TRUE(within(inset[i].box, l.inset->square)) << d.name << ": " << inset[i].id;
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(inset[i].box, inset[j].box));
    }
    // The picture holds the plot, the enlargement and the legend.
    EXPECT_LE(plot_area.x + plot_area.w, l.width) << d.name;
    EXPECT_LE(l.legend.panel.x + l.legend.panel.w, l.width) << d.name;
    EXPECT_LE(l.legend.panel.y + l.legend.panel.h, l.height) << d.name;
  }
}

// Whether any part of the segment a-b lies inside `box` shrunk by 0.5 px,
// sampled every 0.1 px.
bool crosses(const Rect& box, plot::Point a, plot::Point b) {
  const Rect inner{box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  for (double t = 0; t <= length; t += 0.1) {
    const double f = length == 0 ? 0 : t / length;
    const double x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
    if (x > inner.x && x < inner.x + inner.w && y > inner.y && y < inner.y + inner.h) return true;
  }
  return false;
}

TEST(RotatingLayout, NoLabelHidesThePathAndNoPointerRunsAlongAnAxis) {
  for (const Drawn& d : reports) {
    const plot::ParsedReport report = plot::read_report(d.path);
    const RotatingLayout l = plot::lay_out_rotating(report, d.path);
    std::vector<std::pair<std::string, Rect>> boxes;
    for (const PlacedLabel& label : l.labels) boxes.emplace_back(label.id, label.box);
    for (const plot::DayLabel& label : l.day_labels) {
      boxes.emplace_back("day " + std::to_string(label.day), label.box);
    }
    for (const auto& [id, box] : boxes) {
      for (std::size_t k = 1; k < l.path.size(); ++k) {
        ASSERT_FALSE(crosses(box, l.path[k - 1], l.path[k]))
            << d.name << ": " << id << ", row " << k;
      }
    }
    // A pointer may cross the axis y = 0, not run along it (8 px at most,
    // past the 3 px by its mark and the 1 px by its label).
    const double axis = l.frame.py(0);
    for (const PlacedLabel& label : l.labels) {
      if (!label.leader) continue;
      const plot::Leader& p = *label.leader;
      const double along = std::fabs(p.to.y - p.from.y) < 1 ? std::fabs(p.to.x - p.from.x) : 0;
      EXPECT_FALSE(std::fabs(p.from.y - axis) < 1 && along - 4 > 8) << d.name << ": " << label.id;
    }
  }
}

// The equilibrium points' names stay readable: no label and no leader
// over them where the label has room elsewhere (the built-in run's Moon
// label once hid L1's name). The exceptions are where it has none: the
// perigee's and the return's labels go in full over a point rather than
// cut short (the figures come first); "far out" draws the points a few px
// apart, by the bodies; the built-in run's start lies at the plot's edge,
// between L2, the path and the return's label.
TEST(RotatingLayout, NoLabelOrLeaderOverAnEquilibriumPointsName) {
  const std::set<std::string> summary = {"perigee-label", "closest-return-label"};
  const std::set<std::pair<std::string, std::string>> crowded = {
      {"the run's report", "start-label"}};
  for (const Drawn& d : reports) {
    if (std::string(d.name) == "far out") continue;
    const plot::ParsedReport report = plot::read_report(d.path);
    const RotatingLayout l = plot::lay_out_rotating(report, d.path);
    ASSERT_TRUE(l.zero_velocity) << d.name;
    const zero_velocity::Map& map = l.zero_velocity->map;
    for (const equilibria::Point& p : l.zero_velocity->points) {
      if (p.x < map.xmin || p.x > map.xmax || p.y < map.ymin || p.y > map.ymax) continue;
      const zero_velocity::NameBox n = zero_velocity::name_box(p, map);
      const Rect name{n.x, n.y, n.w, n.h};
      for (const PlacedLabel& label : l.labels) {
        if (summary.count(label.id) > 0 || crowded.count({d.name, label.id}) > 0) continue;
        EXPECT_FALSE(overlap(label.box, name)) << d.name << ": " << label.id << " over " << p.name;
        if (label.leader) {
          EXPECT_FALSE(crosses(name, label.leader->from, label.leader->to))
              << d.name << ": " << label.id << "'s leader across " << p.name;
        }
      }
      for (const plot::DayLabel& label : l.day_labels) {
        EXPECT_FALSE(overlap(label.box, name))
            << d.name << ": day " << label.day << " over " << p.name;
      }
    }
  }
}

TEST(RotatingLayout, EnlargementWhereAPassComesNearTheEarth) {
  const double earth_radius = selvorin::earth_radius_miles / selvorin::miles_per_distance_unit;
  for (const Drawn& d : reports) {
    const plot::ParsedReport report = plot::read_report(d.path);
    const double earth_x = -report.run.mu;
    const RotatingLayout l = plot::lay_out_rotating(report, d.path);
    // The nearest row to the Earth, found here from the rows themselves
    // (a pass is a row nearer than both neighbours; the last row is none).
    double nearest = INFINITY;
    const auto& rows = report.trace;
    std::size_t nearest_row = 0;
    for (std::size_t k = 1; k + 1 < rows.size(); ++k) {
      const auto r = [&](std::size_t j) { return std::hypot(rows[j].x - earth_x, rows[j].y); };
      if (r(k) < r(k - 1) && r(k) <= r(k + 1) && r(k) < nearest) nearest = r(k), nearest_row = k;
    }
    const bool near = nearest <= 10 * earth_radius;
    EXPECT_EQ(l.inset.has_value(), near)
        << d.name << ": nearest " << nearest / earth_radius << " Earth radii";
    if (!l.inset) continue;
    // The square shows the Earth whole and the nearest row, and its frame in
    // the plot is about the Earth.
    const plot::Bounds& b = l.inset->region;
    EXPECT_LE(b.xmin, earth_x - earth_radius);
    EXPECT_GE(b.xmax, earth_x + earth_radius);
    EXPECT_LE(b.ymin, -earth_radius);
    EXPECT_GE(b.ymax, earth_radius);
    EXPECT_TRUE(rows[nearest_row].x >= b.xmin && rows[nearest_row].x <= b.xmax &&
                rows[nearest_row].y >= b.ymin && rows[nearest_row].y <= b.ymax);
    const Rect& m = l.inset->marker;
    EXPECT_NEAR(m.x + m.w / 2, l.frame.px(earth_x), 1) << d.name;
    EXPECT_NEAR(m.y + m.h / 2, l.frame.py(0), 1) << d.name;
    // Every pass shown in it has a track, and the Earth is drawn to its scale.
    ASSERT_FALSE(l.inset->passes.empty());
    for (const plot::InsetPass& p : l.inset->passes) EXPECT_FALSE(p.runs.empty());
    EXPECT_NEAR(l.inset->earth.radius, earth_radius * l.inset->square.w / (b.xmax - b.xmin), 1e-9);
  }
}

}  // namespace

namespace {

// The text of all the label lines of the picture and its legend's notes.
std::string words_of(const PictureLayout& l) {
  std::string words;
  for (const PlacedLabel& label : l.labels) {
    for (const PlacedLabel::Line& line : label.lines) words += line.text + "\n";
  }
  for (const plot::LegendEntry& e : l.legend.entries) words += e.name + "\n" + e.note + "\n";
  for (const std::string& note : l.legend.notes) words += note + "\n";
  return words;
}

// Another run's picture: its own start, Moon and times, worked out here from
// the numbers its report was made with.
TEST(RotatingLayout, AnotherRunDrawnWithItsOwnNumbers) {
  const plot::ParsedReport report = plot::read_report(SELVORIN_TESTDATA "/plot/arenstorf.txt");
  const RotatingLayout l = plot::lay_out_rotating(report, "arenstorf.txt");
  const double mu = 0.012277471;
  EXPECT_NEAR(l.start.at.x, l.frame.px(0.994), 1e-9);
  EXPECT_NEAR(l.start.at.y, l.frame.py(0), 1e-9);
  EXPECT_NEAR(l.moon.at.x, l.frame.px(1 - mu), 1e-9);
  EXPECT_NEAR(l.earth.at.x, l.frame.px(-mu), 1e-9);
  const std::string words = words_of(l);
  // 100,000 steps of 0.000170652... time units of 4.35 days: 74.2337 days;
  // a row every 100 steps, 0.0742337 days; the return searched after
  // 50,000 steps, 37.12 days.
  for (const char* said :
       {"x = 0.994, y = 0 at time 0", "one every 0.0742337 days", "after the first 37.12 days"}) {
    EXPECT_NE(words.find(said), std::string::npos) << said << " in\n" << words;
  }
  EXPECT_NE(l.subtitle.find("over 74.23 days"), std::string::npos) << l.subtitle;
  // The day ticks: 74 of them, one a day.
  ASSERT_EQ(l.day_ticks.size(), 74U);
  EXPECT_EQ(l.day_ticks.back().day, 74);
  // The title and everything else inside the picture.
  EXPECT_LE(l.frame.left + svg::text_width(l.title, plot::style::title_size, true), l.width);
}

// A run that passes the Earth 16 times: the enlargement shows a few of them,
// each labelled, and the legend gives all their days.
TEST(RotatingLayout, ManyPassesAFewShownTheRestInTheLegend) {
  const plot::ParsedReport report = plot::read_report(SELVORIN_TESTDATA "/plot/many_passes.txt");
  const RotatingLayout l = plot::lay_out_rotating(report, "many_passes.txt");
  ASSERT_TRUE(l.inset);
  EXPECT_GE(l.inset->passes.size(), 1U);
  EXPECT_LE(l.inset->passes.size(), 4U);
  for (const plot::InsetPass& pass : l.inset->passes) {
    bool told = false;
    for (const PlacedLabel& label : l.inset->labels) {
      for (const PlacedLabel::Line& line : label.lines) told = told || line.pass == pass.number;
    }
    EXPECT_TRUE(told) << "pass " << pass.number;
  }
  const std::string words = words_of(l);
  EXPECT_NE(words.find("16 passes by the Earth, on days 1.4, 4.2,"), std::string::npos) << words;
  EXPECT_NE(words.find("pass 1 of 16 by the Earth"), std::string::npos) << words;
}

}  // namespace

namespace {

// A report cut short after its first row: both frames count it as one
// position, in the subtitle and in the legend alike.
TEST(PictureLayout, OnePositionCountedAsOne) {
  plot::ParsedReport report = plot::read_report(SELVORIN_TESTDATA "/plot/cut_short.txt");
  ASSERT_GT(report.trace.size(), 1U);
  report.trace.resize(1);
  const RotatingLayout rotating = plot::lay_out_rotating(report, "one.txt");
  const plot::InertialLayout inertial = plot::lay_out_inertial(report, "one.txt");
  for (const PictureLayout* layout : {static_cast<const PictureLayout*>(&rotating),
                                      static_cast<const PictureLayout*>(&inertial)}) {
    const PictureLayout& l = *layout;
    const std::string words = l.subtitle + "\n" + words_of(l);
    EXPECT_NE(words.find("1 position over"), std::string::npos) << words;
    EXPECT_NE(words.find("1 position, one every"), std::string::npos) << words;
    EXPECT_EQ(words.find("1 positions"), std::string::npos) << words;
  }
}

// --around the Moon: a window that holds the path's rows near the Moon and
// its disc, far smaller than the whole frame; a name the report has not is
// none. The run into the Moon: start at x = 0.95, the Moon's centre at
// 1 - mu = 0.98787, its radius 1080 / 238000 = 0.00454 distance units.
TEST(RotatingLayout, AroundABodyHoldsThePathNearIt) {
  const plot::ParsedReport report =
      plot::read_report(SELVORIN_TESTDATA "/orbit_systems/into-the-moon.txt");
  ASSERT_TRUE(report.impact);
  const auto moon = plot::view_region(report, {std::nullopt, "MOON"});
  ASSERT_TRUE(moon);
  EXPECT_LT(moon->xmin, 0.95);
  EXPECT_GT(moon->xmax, 0.98787 + 0.00454);
  EXPECT_LT(moon->xmax - moon->xmin, 0.1);
  EXPECT_EQ(plot::view_region(report, {std::nullopt, "secondary"})->xmin, moon->xmin);
  EXPECT_FALSE(plot::view_region(report, {std::nullopt, "Jupiter"}));
  const RotatingLayout l =
      plot::lay_out_rotating(report, "into-the-moon.txt", {}, {std::nullopt, "moon"});
  EXPECT_TRUE(l.clipped);
  EXPECT_FALSE(l.inset);
  ASSERT_TRUE(l.impact);
  // The impact's cross within the plot, by the Moon.
  EXPECT_GT(l.impact->at.x, l.frame.left);
  EXPECT_LT(l.impact->at.x, l.frame.left + l.frame.width());
  // The Moon's disc, far larger than its ring here, keeps its label off it.
  ASSERT_GT(l.moon_radius, l.moon.radius);
  bool labelled = false;
  for (const PlacedLabel& label : l.labels) {
    if (label.id != "moon-label") continue;
    labelled = true;
    const Rect& b = label.box;
    const double dx = std::max({b.x - l.moon.at.x, 0.0, l.moon.at.x - (b.x + b.w)});
    const double dy = std::max({b.y - l.moon.at.y, 0.0, l.moon.at.y - (b.y + b.h)});
    EXPECT_GE(std::hypot(dx, dy), l.moon_radius);
  }
  EXPECT_TRUE(labelled);
}

// A view a ten-millionth of a distance unit wide about the start: the path
// far beyond it costs the labels nothing (it once asked for billions of
// points), and the start keeps its label.
TEST(RotatingLayout, ANarrowViewLaysOut) {
  const plot::ParsedReport report = plot::read_report(SELVORIN_TESTDATA "/reference/selvorin.txt");
  const plot::Bounds window{1.2 - 1e-7, 1.2 + 1e-7, -1e-7, 1e-7};
  const RotatingLayout l = plot::lay_out_rotating(report, "selvorin.txt", {}, {window, ""});
  EXPECT_TRUE(l.clipped);
  bool start_label = false;
  for (const PlacedLabel& label : l.labels) start_label = start_label || label.id == "start-label";
  EXPECT_TRUE(start_label);
}

// A larger body whose disc is under a pixel (the Sun seen from Jupiter: a
// radius of 695,700 of 778,479,000 km) is ringed, as the Moon is, and the
// legend says so; the Earth of the built-in run is drawn as it is.
TEST(RotatingLayout, ASunTooSmallToSeeIsRinged) {
  const plot::ParsedReport sun =
      plot::read_report(SELVORIN_TESTDATA "/orbit_systems/sun-jupiter.txt");
  const RotatingLayout l = plot::lay_out_rotating(sun, "sun-jupiter.txt");
  EXPECT_LT(l.earth.radius, 1);
  EXPECT_TRUE(l.earth_ringed);
  bool told = false;
  for (const plot::LegendEntry& e : l.legend.entries) {
    told = told || e.name == "Sun, true size, ringed";
  }
  EXPECT_TRUE(told);
  const plot::ParsedReport earth = plot::read_report(SELVORIN_TESTDATA "/reference/selvorin.txt");
  EXPECT_FALSE(plot::lay_out_rotating(earth, "selvorin.txt").earth_ringed);
}

// Two reports of one system: the second's path from its start through each
// of its rows, its legend entry after the first's, by their labels.
TEST(RotatingLayout, AnotherReportsPathOverTheFirst) {
  const plot::ParsedReport first = plot::read_report(SELVORIN_TESTDATA "/reference/selvorin.txt");
  const plot::ParsedReport second =
      plot::read_report(SELVORIN_TESTDATA "/plot/far_from_the_earth.txt");
  const RotatingLayout l =
      plot::lay_out_rotating(first, "a.txt", {}, {}, {{&second, "far out"}}, "built-in");
  ASSERT_EQ(l.others.size(), 1U);
  EXPECT_EQ(l.others[0].path.size(), second.trace.size() + 1);
  EXPECT_EQ(l.others[0].label, "far out");
  ASSERT_GE(l.legend.entries.size(), 2U);
  EXPECT_EQ(l.legend.entries[0].name, "built-in");
  EXPECT_EQ(l.legend.entries[1].name, "far out");
  EXPECT_EQ(l.legend.entries[1].colour, l.others[0].colour);
  // The frame holds the second path too (it reaches x = 2.5).
  EXPECT_GT(l.frame.region.xmax, 2.5);
}

}  // namespace
